// The grain step on the full scene with the gate's narrow slot open, after the
// flow has settled into the whole cycle.
#include <benchmark/benchmark.h>
#include <vector>

#include "sim/grain_step.h"
#include "support/scene_cells.h"

static void BM_StepGrainsFullScene(benchmark::State& state)
{
    std::vector<uint8_t> cells(SURFACE_CELLS);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    RandomState = RANDOM_START;
    const uint16_t count = scene_cells::Build(cells.data(), grains.data());
    scene_cells::OpenNarrowSlot(cells.data());
    for (int i = 0; i < state.range(0); ++i)
        StepGrains(cells.data(), grains.data(), count);

    for (auto _ : state) {
        StepGrains(cells.data(), grains.data(), count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_grain"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepGrainsFullScene)->Arg(12000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
