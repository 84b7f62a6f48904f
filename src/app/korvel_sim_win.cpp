// korvel-sim: Korvel's world without a window, for script authors, replays
// and measurements. It builds the world with BuildWorld and runs frames with
// AdvanceFrame, exactly as korvel.exe does, on a Surface that no window shows.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>
#include <windows.h>

#include "app/app.h"
#include "app/gate.h"
#include "app/reservoir.h"
#include "app/scene_script.h"
#include "app/script_lint.h"
#include "app/sim_options.h"
#include "app/surface_png_win.h"
#include "host/host_state.h"

namespace {

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "korvel-sim: %s\n", message.c_str());
    return code;
}

int64_t Ticks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// The frame's cost from AdvanceFrame as a whole. The grain step's share comes
// from the frames in which the gate clock only counts: there the frame is the
// grain step and one increment.
struct BenchTotals {
    int64_t frameTicks = 0;
    int64_t quietTicks = 0;
    uint64_t quietFrames = 0;
};

void RunFrames(uint64_t frames, bool bench, BenchTotals& totals)
{
    for (uint64_t i = 0; i < frames; ++i) {
        if (!bench) {
            AdvanceFrame();
            continue;
        }
        const bool quiet = GateDue() == GateAction::NONE;
        const int64_t start = Ticks();
        AdvanceFrame();
        const int64_t spent = Ticks() - start;
        totals.frameTicks += spent;
        if (quiet) {
            totals.quietTicks += spent;
            ++totals.quietFrames;
        }
    }
}

void PrintBench(uint64_t frames, uint32_t seed, const BenchTotals& totals)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double nsPerTick = 1e9 / static_cast<double>(frequency.QuadPart);
    std::printf("frames %" PRIu64 ", grains %u, seed %" PRIu32 "\n", frames, unsigned{GrainCount}, seed);
    if (frames == 0) {
        std::printf("no frames to measure\n");
        return;
    }
    std::printf("frame: %.3f us mean\n", static_cast<double>(totals.frameTicks) * nsPerTick / 1e3 / frames);
    if (totals.quietFrames > 0 && GrainCount > 0)
        std::printf("grain step: %.3f ns per grain (mean over %" PRIu64 " frames without a gate action)\n",
            static_cast<double>(totals.quietTicks) * nsPerTick / static_cast<double>(totals.quietFrames) /
                GrainCount,
            totals.quietFrames);
}

int Lint()
{
    // Text mode, as the loader reads it.
    std::FILE* file = std::fopen(ScriptFileName, "r");
    if (file == nullptr)
        return Fail(SIM_EXIT_IO, std::string("cannot open the script ") + ScriptFileName);
    std::string report;
    LintScript(file, ScriptFileName, report);
    std::fclose(file);
    std::fputs(report.c_str(), stdout);
    return SIM_EXIT_OK;
}

} // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
    if (ParseSimOptions(argc, argv, options, error) != SIM_EXIT_OK) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return SIM_EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(SIM_USAGE, stdout);
        return SIM_EXIT_OK;
    }
    if (!options.script.empty()) {
        ScriptFileName = options.script.c_str();
        // Korvel skips a missing init.txt; a script named on purpose must exist.
        std::FILE* file = std::fopen(ScriptFileName, "r");
        if (file == nullptr)
            return Fail(SIM_EXIT_IO, std::string("cannot open the script ") + ScriptFileName);
        std::fclose(file);
    }
    if (options.lint) {
        const int linted = Lint();
        if (linted != SIM_EXIT_OK)
            return linted;
    }
    if (!options.png.empty() && OpenSurfacePng(options.png.c_str()) != 0)
        return Fail(SIM_EXIT_IO, "cannot open the picture file " + options.png);
    if (CreateSurface() != 0)
        return Fail(SIM_EXIT_IO, "the Surface could not be created");

    const uint32_t seed = options.seedGiven ? options.seed : static_cast<uint32_t>(std::time(nullptr));
    BuildWorld(seed);
    BenchTotals totals;
    RunFrames(options.frames, options.bench, totals);
    if (!options.png.empty() && WriteSurfacePng() != 0)
        return Fail(SIM_EXIT_IO, "cannot write the picture file " + options.png);
    if (options.bench)
        PrintBench(options.frames, seed, totals);
    return SIM_EXIT_OK;
}
