// korvel-sim: Korvel's world without a window, for script authors, replays
// and measurements. It builds the world with BuildWorld and runs frames with
// AdvanceFrame, exactly as korvel.exe does, on a Surface that no window shows.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>
#include <windows.h>

#include "app/app.h"
#include "app/script_run.h"
#include "files/error_words_win.h"
#include "korvel_sim/sim_options.h"
#include "korvel_sim/surface_png_win.h"
#include "script/script_lint.h"
#include "sim/gate.h"
#include "sim/reservoir.h"
#include "surface/surface_win.h"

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

// Runs the frames; with every > 0 the animation takes the world after from
// frames and after every that many more. 0, or the error of the animation's
// picture, which ends the run.
DWORD RunFrames(uint64_t frames, bool bench, uint64_t from, uint32_t every, BenchTotals& totals)
{
    const size_t width = ConsoleWidth();
    SimProgress progress;
    StartProgress(progress, frames, GetTickCount64(), width);
    std::string line;
    DWORD failed = every > 0 && GifPictureDue(0, from, every) ? AddSurfaceGifPicture() : 0;
    for (uint64_t i = 0; i < frames && failed == 0; ++i) {
        // Outside the span that --bench times.
        if (width > 0 && StepProgress(progress, i, GetTickCount64(), line))
            std::fputs(line.c_str(), stderr);
        if (!bench) {
            AdvanceFrame();
        } else {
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
        if (every > 0 && GifPictureDue(i + 1, from, every))
            failed = AddSurfaceGifPicture();
    }
    std::fputs(EndProgress(progress).c_str(), stderr);
    return failed;
}

void PrintBench(uint64_t frames, uint32_t seed, const BenchTotals& totals)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double nsPerTick = 1e9 / static_cast<double>(frequency.QuadPart);
    std::printf("frames %" PRIu64 ", grains %u, seed %" PRIu32 "\n", frames, unsigned{GrainCount}, seed);
    std::printf("frame: %.3f us mean\n", static_cast<double>(totals.frameTicks) * nsPerTick / 1e3 / frames);
    if (totals.quietFrames > 0 && GrainCount > 0)
        std::printf("grain step: %.3f ns per grain (mean over %" PRIu64 " frames without a gate action)\n",
            static_cast<double>(totals.quietTicks) * nsPerTick / static_cast<double>(totals.quietFrames) /
                GrainCount,
            totals.quietFrames);
}

// The system's words for an error code in the ANSI code page, as the narrow
// calls give them, without the closing full stop and line end.
std::string ErrorText(DWORD error)
{
    const std::wstring wide = ErrorWords(error);
    std::string words;
    const int length = WideCharToMultiByte(
        CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (length > 0) {
        words.resize(static_cast<size_t>(length));
        WideCharToMultiByte(
            CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), words.data(), length, nullptr, nullptr);
    }
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.'))
        words.pop_back();
    if (words.empty()) {
        char code[32];
        std::snprintf(code, sizeof code, "error 0x%08lX", static_cast<unsigned long>(error));
        words = code;
    }
    return words;
}

// "korvel-sim VERSION", the version from the program's own version resource,
// which the Details tab of its properties shows too.
int PrintVersion()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD unused = 0;
    const DWORD size = length > 0 && length < MAX_PATH ? GetFileVersionInfoSizeW(path, &unused) : 0;
    std::string block(size, '\0');
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT bytes = 0;
    wchar_t* version = nullptr;
    UINT characters = 0;
    wchar_t query[64];
    const bool found = size > 0 && GetFileVersionInfoW(path, 0, size, block.data()) &&
        VerQueryValueW(
            block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &bytes) &&
        bytes >= sizeof *translation &&
        swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language,
            translation->codePage) > 0 &&
        VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&version), &characters) &&
        characters > 1;
    if (!found)
        return Fail(SIM_EXIT_IO, "the program's version resource cannot be read");
    std::printf("korvel-sim %ls\n", version);
    return SIM_EXIT_OK;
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

// One file by identity, or, where neither is there yet, by full name.
bool SamePath(const char* a, const char* b)
{
    if (SameFile(a, b))
        return true;
    char fullA[MAX_PATH];
    char fullB[MAX_PATH];
    const DWORD lengthA = GetFullPathNameA(a, MAX_PATH, fullA, nullptr);
    const DWORD lengthB = GetFullPathNameA(b, MAX_PATH, fullB, nullptr);
    return lengthA > 0 && lengthA < MAX_PATH && lengthB > 0 && lengthB < MAX_PATH &&
        lstrcmpiA(fullA, fullB) == 0;
}

int ScriptAsPicture(const std::string& picture)
{
    return Fail(SIM_EXIT_USAGE,
        "the picture file " + picture + " is the script " + ScriptFileName + "; nothing was written");
}

int CannotWrite(const std::string& picture, DWORD error)
{
    return Fail(SIM_EXIT_IO,
        "cannot write the picture file " + picture + ": " + ErrorText(error) + "; it is as it was");
}

std::string Refusal(const char* what, const GifRefusal& refused)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(refused.result));
    return std::string(what) + " (" + refused.call + ": " + code + ")";
}

// The animation is right without its timing, but not what was asked: told,
// though no error.
void WarnUntimed(uint32_t every)
{
    const bool delay = GifDelayRefused.call != nullptr;
    const bool loop = GifLoopRefused.call != nullptr;
    if (!delay && !loop)
        return;
    const std::string delayText = delay
        ? Refusal(("the delay of " + std::to_string(GifDelay(every)) + " cs").c_str(), GifDelayRefused)
        : "";
    const std::string loopText = loop ? Refusal("the loop", GifLoopRefused) : "";
    const std::string refused = delay && loop ? "stored neither " + delayText + " nor " + loopText
                                              : "did not store " + delayText + loopText;
    std::fprintf(stderr,
        "korvel-sim: warning: the system's GIF encoder %s; viewers show the pictures at %s\n",
        refused.c_str(), loop ? (delay ? "their own pace, once" : "this pace, once") : "their own pace");
}

// Lists the lint's findings in the script. SIM_EXIT_FINDINGS when it listed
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
    if (options.version)
        return PrintVersion();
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
        return ScriptAsPicture(options.png);
    if (!options.gif.empty() && SameFile(ScriptFileName, options.gif.c_str()))
        return ScriptAsPicture(options.gif);
    // The later of the two would replace the other.
    if (!options.png.empty() && !options.gif.empty() && SamePath(options.png.c_str(), options.gif.c_str()))
        return Fail(SIM_EXIT_USAGE,
            "the picture file " + options.png + " is the animation file " + options.gif +
                "; nothing was written");
    int findings = SIM_EXIT_OK;
    if (options.lint) {
        findings = Lint();
        if (findings != SIM_EXIT_OK && findings != SIM_EXIT_FINDINGS)
            return findings;
    }
    for (const std::string* picture : {&options.png, &options.gif}) {
        const DWORD refused = picture->empty() ? 0 : CheckSurfacePngTarget(picture->c_str());
        if (refused != 0)
            return Fail(SIM_EXIT_IO, "cannot open the picture file " + *picture + ": " + ErrorText(refused));
    }
    if (CreateSurface() != 0)
        return Fail(SIM_EXIT_IO, "the Surface could not be created");

    const uint32_t seed = options.seedGiven ? options.seed : static_cast<uint32_t>(std::time(nullptr));
    BuildWorld(seed);
    const bool animated = !options.gif.empty();
    if (animated) {
        const DWORD failed = StartSurfaceGif(GifDelay(options.every), options.scale);
        if (failed != 0)
            return CannotWrite(options.gif, failed);
    }
    BenchTotals totals;
    const DWORD unpictured =
        RunFrames(options.frames, options.bench, options.from, animated ? options.every : 0, totals);
    if (unpictured != 0) {
        FinishSurfaceGif(nullptr);
        return CannotWrite(options.gif, unpictured);
    }
    if (!options.png.empty()) {
        const DWORD failed = WriteSurfacePng(options.png.c_str(), options.scale);
        if (failed != 0) {
            if (animated)
                FinishSurfaceGif(nullptr);
            return CannotWrite(options.png, failed);
        }
    }
    if (animated) {
        const DWORD failed = FinishSurfaceGif(options.gif.c_str());
        if (failed != 0)
            return CannotWrite(options.gif, failed);
        WarnUntimed(options.every);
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
