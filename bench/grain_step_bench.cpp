// The grain step on the full scene: with the gate's narrow slot open, after
// the flow has settled into the whole cycle; and with 1000 to 16000 grains
// (the list's capacity) pouring through the wide-open gate, to show how the
// cost per grain grows with the crowd. Each runs twice, with the program's
// step and with the rules stated plainly, so one run compares the two on the
// same worlds.
#include <benchmark/benchmark.h>
#include <vector>

#include "sim/grain_step.h"
#include "support/plain_grain_step.h"
#include "support/scene_cells.h"

namespace {

enum class Step { PROGRAM, PLAIN };

// One step of either kind, the plain one on the same RandomState.
void Run(Step step, uint8_t* cells, uint32_t* grains, uint16_t count)
{
    if (step == Step::PROGRAM)
        StepGrains(cells, grains, count);
    else
        plain::StepGrains(cells, grains, count, RandomState);
}

void CountPerGrain(benchmark::State& state, uint16_t count)
{
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_grain"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StepGrainsFullScene(benchmark::State& state, Step step)
{
    std::vector<uint8_t> cells(SURFACE_CELLS);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    const uint16_t count =
        scene_cells::BuildFlowing(cells.data(), grains.data(), static_cast<int>(state.range(0)));

    for (auto _ : state) {
        Run(step, cells.data(), grains.data(), count);
        benchmark::ClobberMemory();
    }
    CountPerGrain(state, count);
}
BENCHMARK_CAPTURE(BM_StepGrainsFullScene, program, Step::PROGRAM)->Arg(12000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StepGrainsFullScene, plain, Step::PLAIN)->Arg(12000)->Unit(benchmark::kMicrosecond);

// The scene with range(0) grains laid into the reservoir row by row from its
// floor up (rows 58 to 3 hold 17360), the gate open from x = 4 to 299 as its
// widest pattern opens it, and 3000 steps of flow before the clock runs.
void BM_StepGrainsFlowing(benchmark::State& state, Step step)
{
    std::vector<uint8_t> cells(SURFACE_CELLS);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    RandomState = RANDOM_START;
    const uint16_t reservoir = scene_cells::Build(cells.data(), grains.data());
    for (uint16_t k = 0; k < reservoir; ++k)
        cells[grains[k]] = CELL_EMPTY;
    const auto count = static_cast<uint16_t>(state.range(0));
    uint16_t n = 0;
    for (int y = 58; y >= 3 && n < count; --y)
        for (int x = 1; x <= 310 && n < count; ++x) {
            grains[n++] = CellIndex(x, y);
            cells[CellIndex(x, y)] = CELL_GRAIN;
        }
    for (int x = 4; x < 300; ++x)
        cells[CellIndex(x, 59)] = CELL_EMPTY;
    for (int i = 0; i < 3000; ++i)
        StepGrains(cells.data(), grains.data(), count);

    for (auto _ : state) {
        Run(step, cells.data(), grains.data(), count);
        benchmark::ClobberMemory();
    }
    CountPerGrain(state, count);
}
BENCHMARK_CAPTURE(BM_StepGrainsFlowing, program, Step::PROGRAM)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StepGrainsFlowing, plain, Step::PLAIN)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
