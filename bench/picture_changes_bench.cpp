// Finding what a frame must send: the scene running with the gate's narrow
// slot open, one grain step between two comparisons, as in the program's
// frame. Reports, besides the time, how many rectangles a frame sends and
// what share of the picture they cover.
#include <benchmark/benchmark.h>
#include <vector>

#include "sim/grain_step.h"
#include "support/scene_cells.h"
#include "wing/picture_changes.h"

namespace {

void BM_FindChanges(benchmark::State& state)
{
    std::vector<uint8_t> cells(SURFACE_CELLS);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    const uint16_t count =
        scene_cells::BuildFlowing(cells.data(), grains.data(), static_cast<int>(state.range(0)));
    SentPicture sent;
    std::vector<CellRect> rects;
    FindChanges(cells.data(), SURFACE_WIDTH, SURFACE_WIDTH, SURFACE_HEIGHT, sent, rects);

    double rectCount = 0;
    double area = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StepGrains(cells.data(), grains.data(), count);
        state.ResumeTiming();
        FindChanges(cells.data(), SURFACE_WIDTH, SURFACE_WIDTH, SURFACE_HEIGHT, sent, rects);
        benchmark::ClobberMemory();
        rectCount += static_cast<double>(rects.size());
        for (const CellRect& r : rects)
            area += static_cast<double>((r.right - r.left) * (r.bottom - r.top));
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["rects"] = rectCount / frames;
    state.counters["sent_share"] = area / frames / SURFACE_CELLS;
}
// Early in the run, with the reservoir's grains pouring out, and later, with
// the whole cycle running.
BENCHMARK(BM_FindChanges)->Arg(300)->Arg(3000)->Arg(12000)->Unit(benchmark::kMicrosecond);

// The same picture again: the cost of a frame in which nothing moved.
void BM_FindNoChange(benchmark::State& state)
{
    std::vector<uint8_t> cells(SURFACE_CELLS);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    scene_cells::Build(cells.data(), grains.data());
    SentPicture sent;
    std::vector<CellRect> rects;
    FindChanges(cells.data(), SURFACE_WIDTH, SURFACE_WIDTH, SURFACE_HEIGHT, sent, rects);
    for (auto _ : state) {
        FindChanges(cells.data(), SURFACE_WIDTH, SURFACE_WIDTH, SURFACE_HEIGHT, sent, rects);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FindNoChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
