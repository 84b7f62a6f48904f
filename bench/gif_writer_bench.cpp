// The GIF writer on the running world: grains falling through the open
// gate, stepped by the real grain step and pictured every second step, as
// korvel-sim does by default. Each run writes the same pictures at scale 1
// and 2, as rectangles of change and, beside them, every picture whole.
// Reports the time and the bytes of a picture; the first, whole either way,
// is left out of both.
#include <benchmark/benchmark.h>
#include <vector>

#include "korvel_sim/gif_writer.h"
#include "sim/grain_step.h"
#include "support/scene_cells.h"

namespace {

constexpr GifColor KORVEL_COLOURS[] = {{0, 0, 0}, {0, 255, 0}, {0, 255, 255}, {0, 160, 255}};
constexpr int PICTURES = 60;

uint32_t Count(void* context, const uint8_t*, size_t size)
{
    *static_cast<uint64_t*>(context) += size;
    return 0;
}

// PICTURES pictures of the world, every second step after steps steps.
std::vector<std::vector<uint8_t>> Run(int steps)
{
    std::vector<uint8_t> cells(SURFACE_CELLS);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    const uint16_t count = scene_cells::BuildFlowing(cells.data(), grains.data(), steps);
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < PICTURES; ++i) {
        StepGrains(cells.data(), grains.data(), count);
        StepGrains(cells.data(), grains.data(), count);
        pictures.push_back(cells);
    }
    return pictures;
}

void BM_GifPicture(benchmark::State& state)
{
    const auto scale = static_cast<int32_t>(state.range(0));
    const bool whole = state.range(1) != 0;
    const std::vector<std::vector<uint8_t>> pictures = Run(static_cast<int>(state.range(2)));
    uint64_t bytes = 0;
    uint64_t first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GifAnimation gif;
        StartGif(gif, SURFACE_WIDTH, SURFACE_HEIGHT, scale, KORVEL_COLOURS, 4, 6, Count, &first);
        AddGifPicture(gif, pictures[0].data(), SURFACE_WIDTH);
        gif.context = &bytes;
        state.ResumeTiming();
        for (int i = 1; i < PICTURES; ++i) {
            gif.known = !whole;
            AddGifPicture(gif, pictures[static_cast<size_t>(i)].data(), SURFACE_WIDTH);
        }
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        FinishGif(gif);
        state.ResumeTiming();
    }
    const double written = static_cast<double>(state.iterations()) * (PICTURES - 1);
    state.counters["picture"] =
        benchmark::Counter(written, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_picture"] = static_cast<double>(bytes) / written;
}
// Early in the run, the reservoir's grains pouring out, and later, with the
// whole cycle running; scale 1 and 2; rectangles of change, then whole.
BENCHMARK(BM_GifPicture)
    ->ArgNames({"scale", "whole", "steps"})
    ->ArgsProduct({{1, 2}, {0, 1}, {300, 3000}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
