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
#include "host/host_state_win.h"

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

// Standard error as a console: the width of its lines, or 0 when it is a
// pipe or a file, which get no progress line.
size_t ConsoleWidth()
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == nullptr || error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode))
        return 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(error, &info) || info.dwSize.X <= 1)
        return 80;
    return static_cast<size_t>(info.dwSize.X);
}

void RunFrames(uint64_t frames, bool bench, BenchTotals& totals)
{
    const size_t width = ConsoleWidth();
    SimProgress progress;
    StartProgress(progress, frames, GetTickCount64(), width);
    std::string line;
    for (uint64_t i = 0; i < frames; ++i) {
        // Outside the span that --bench times.
        if (width > 0 && StepProgress(progress, i, GetTickCount64(), line))
            std::fputs(line.c_str(), stderr);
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
    std::fputs(EndProgress(progress).c_str(), stderr);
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

// The system's words for an error code, without the closing full stop and
// line end.
std::string ErrorText(DWORD error)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words = length > 0 && text != nullptr ? std::string(text, length) : "";
    LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.'))
        words.pop_back();
    if (words.empty()) {
        char code[32];
        std::snprintf(code, sizeof code, "error 0x%08lX", static_cast<unsigned long>(error));
        words = code;
    }
    return words;
}

// The volume and the file index name one file however its path is spelt:
// case, short names, "." and "..", another drive letter, a hard link.
bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION& info)
{
    HANDLE file =
        CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

bool SameFile(const char* a, const char* b)
{
    BY_HANDLE_FILE_INFORMATION one;
    BY_HANDLE_FILE_INFORMATION other;
    return FileIdentity(a, one) && FileIdentity(b, other) &&
        one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
        one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

// Lists the script's lines that do nothing. SIM_EXIT_FINDINGS when it listed
// any.
int Lint()
{
    // Binary: the script reader takes marks, line ends and Ctrl-Z itself, as
    // the loader's does.
    std::FILE* file = std::fopen(ScriptFileName, "rb");
    if (file == nullptr)
        return Fail(SIM_EXIT_IO, std::string("cannot open the script ") + ScriptFileName);
    std::string report;
    const int findings = LintScript(file, ScriptFileName, report);
    const bool unread = std::ferror(file) != 0;
    std::fclose(file);
    std::fputs(report.c_str(), stdout);
    if (unread)
        return Fail(SIM_EXIT_IO, std::string("cannot read the script ") + ScriptFileName + " to its end");
    return findings > 0 ? SIM_EXIT_FINDINGS : SIM_EXIT_OK;
}

int Run(int argc, char** argv)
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
    // The picture would take the script's place: refused before anything is
    // read or written.
    if (!options.png.empty() && SameFile(ScriptFileName, options.png.c_str()))
        return Fail(SIM_EXIT_USAGE,
            "the picture file " + options.png + " is the script " + ScriptFileName + "; nothing was written");
    int findings = SIM_EXIT_OK;
    if (options.lint) {
        findings = Lint();
        if (findings != SIM_EXIT_OK && findings != SIM_EXIT_FINDINGS)
            return findings;
    }
    if (!options.png.empty()) {
        const DWORD refused = CheckSurfacePngTarget(options.png.c_str());
        if (refused != 0)
            return Fail(
                SIM_EXIT_IO, "cannot open the picture file " + options.png + ": " + ErrorText(refused));
    }
    if (CreateSurface() != 0)
        return Fail(SIM_EXIT_IO, "the Surface could not be created");

    const uint32_t seed = options.seedGiven ? options.seed : static_cast<uint32_t>(std::time(nullptr));
    BuildWorld(seed);
    BenchTotals totals;
    RunFrames(options.frames, options.bench, totals);
    if (!options.png.empty()) {
        const DWORD failed = WriteSurfacePng(options.png.c_str());
        if (failed != 0)
            return Fail(SIM_EXIT_IO,
                "cannot write the picture file " + options.png + ": " + ErrorText(failed) +
                    "; it is as it was");
    }
    if (options.bench)
        PrintBench(options.frames, seed, totals);
    return findings;
}

} // namespace

int main(int argc, char** argv)
{
    const int code = Run(argc, argv);
    // The report, the usage and the figures are the program's result: one
    // that did not reach its reader (a full disk, a closed pipe) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("korvel-sim: cannot write the standard output\n", stderr);
        return SIM_EXIT_IO;
    }
    return code;
}
