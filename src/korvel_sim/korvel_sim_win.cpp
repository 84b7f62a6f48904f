// korvel-sim: Korvel's world without a window, for script authors, replays
// and measurements. It builds the world with BuildWorld and runs frames with
// AdvanceFrame, exactly as korvel.exe does, on a Surface that no window shows.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

#include "app/app.h"
#include "app/script_run.h"
#include "files/whole_file_win.h"
#include "korvel_sim/sim_options.h"
#include "korvel_sim/sim_text_win.h"
#include "korvel_sim/surface_gif_win.h"
#include "korvel_sim/surface_png_win.h"
#include "script/script_lint.h"
#include "sim/gate.h"
#include "sim/reservoir.h"
#include "surface/surface_win.h"

namespace {

int Fail(int code, const std::string& message)
{
    WriteText(stderr, "korvel-sim: " + message + "\n");
    return code;
}

// A report that the console did not take.
bool StandardOutputLost = false;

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
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    HANDLE file = CreateFileW(Widened(path).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION one;
    BY_HANDLE_FILE_INFORMATION other;
    return FileIdentity(a, one) && FileIdentity(b, other) &&
        one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
        one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

// One file by identity, or, where neither is there yet, by full name.
bool SamePath(const std::string& a, const std::string& b)
{
    if (SameFile(a, b))
        return true;
    std::wstring fullA;
    std::wstring fullB;
    return FullPath(Widened(a).c_str(), fullA) == 0 && FullPath(Widened(b).c_str(), fullB) == 0 &&
        lstrcmpiW(fullA.c_str(), fullB.c_str()) == 0;
}

// The script as named, UTF-8, and its path for the system's calls.
std::string ScriptName = "init.txt";
std::wstring ScriptPath;

int ScriptAsPicture(const std::string& picture)
{
    return Fail(SIM_EXIT_USAGE,
        "the picture file " + picture + " is the script " + ScriptName + "; nothing was written");
}

// What the file is to the user: "the picture file" of --png, "the animation
// file" of --gif.
struct Target {
    const char* role;
    const char* content;
    const std::string& path;
};

// Why a picture file was refused: korvel-sim's words where the system's
// alone would mislead, then the system's.
struct RefusalCause {
    FileRefusal refusal;
    const char* words;
};
constexpr RefusalCause REFUSAL_WORDS[] = {
    {FileRefusal::FOLDER, "It is a folder, not a file"},
    {FileRefusal::DEVICE, "It is a device, not a file"},
    {FileRefusal::NO_FOLDER, "Its folder is not there"},
    {FileRefusal::FOLDER_REFUSES, "Its folder takes no new file"},
    {FileRefusal::TOO_LONG, "A name in its path is too long"},
    {FileRefusal::READ_ONLY, "It is read-only"},
    {FileRefusal::IN_USE, "Another program has it open"},
};

std::string Reason(DWORD error, FileRefusal refusal)
{
    for (const RefusalCause& text : REFUSAL_WORDS) {
        // A device is refused by korvel-sim, not by the system, which has
        // no more to say.
        if (text.refusal == refusal)
            return refusal == FileRefusal::DEVICE ? text.words
                                                  : std::string(text.words) + ". " + ErrorText(error);
    }
    return ErrorText(error);
}

int CannotOpen(const Target& target, DWORD error, FileRefusal refusal)
{
    return Fail(SIM_EXIT_IO,
        std::string("cannot open the ") + target.role + " " + target.path + ": " + Reason(error, refusal));
}

// After the frames: the old file as it was, or, when the last step failed,
// where the new one is.
int CannotWrite(const Target& target, DWORD error, const WholeFile& file)
{
    std::string message = std::string("cannot write the ") + target.role + " " + target.path + ": " +
        Reason(error, file.refusal);
    if (file.targetGone)
        message += "; the old one is gone";
    else
        message += "; it is as it was";
    if (!file.kept.empty())
        message += std::string(", and the new ") + target.content + " is kept as " + Narrowed(file.kept);
    return Fail(SIM_EXIT_IO, message);
}

// Lists the lint's findings in the script. SIM_EXIT_FINDINGS when it listed
// any.
int Lint()
{
    // Binary: the script reader takes marks, line ends and Ctrl-Z itself, as
    // the loader's does.
    std::FILE* file = _wfopen(ScriptPath.c_str(), L"rb");
    if (file == nullptr)
        return Fail(SIM_EXIT_IO, "cannot open the script " + ScriptName);
    std::string report;
    const int findings = LintScript(file, ScriptName.c_str(), report);
    const bool unread = std::ferror(file) != 0;
    std::fclose(file);
    if (!WriteText(stdout, report))
        StandardOutputLost = true;
    if (unread)
        return Fail(SIM_EXIT_IO, "cannot read the script " + ScriptName + " to its end");
    return findings > 0 ? SIM_EXIT_FINDINGS : SIM_EXIT_OK;
}

int Run(int argc, const char* const* argv)
{
    SimOptions options;
    std::string error;
    if (ParseSimOptions(argc, argv, options, error) != SIM_EXIT_OK) {
        WriteText(stderr, error + "\n");
        return SIM_EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(SIM_USAGE, stdout);
        return SIM_EXIT_OK;
    }
    if (options.version)
        return PrintVersion();
    // A name in any script: the loader reads the script by its wide path.
    if (!options.script.empty())
        ScriptName = options.script;
    ScriptPath = Widened(ScriptName);
    ScriptFilePath = ScriptPath.c_str();
    if (!options.script.empty()) {
        // Korvel skips a missing init.txt; a script named on purpose must exist.
        std::FILE* file = _wfopen(ScriptPath.c_str(), L"rb");
        if (file == nullptr)
            return Fail(SIM_EXIT_IO, "cannot open the script " + ScriptName);
        std::fclose(file);
    }
    // The picture would take the script's place: refused before anything is
    // read or written.
    if (!options.png.empty() && SameFile(ScriptName, options.png))
        return ScriptAsPicture(options.png);
    if (!options.gif.empty() && SameFile(ScriptName, options.gif))
        return ScriptAsPicture(options.gif);
    // The later of the two would replace the other.
    if (!options.png.empty() && !options.gif.empty() && SamePath(options.png, options.gif))
        return Fail(SIM_EXIT_USAGE,
            "the picture file " + options.png + " is the animation file " + options.gif +
                "; nothing was written");
    int findings = SIM_EXIT_OK;
    if (options.lint) {
        findings = Lint();
        if (findings != SIM_EXIT_OK && findings != SIM_EXIT_FINDINGS)
            return findings;
    }
    // Both picture files are started before the first frame: a long run
    // that cannot end in place is refused at once.
    const Target png = {"picture file", "picture", options.png};
    const Target gif = {"animation file", "animation", options.gif};
    WholeFile pngFile;
    WholeFile gifFile;
    // Whatever ends the run before its pictures are written leaves the old
    // files as they were.
    const auto abandon = [&](int code) {
        AbandonWholeFile(pngFile);
        AbandonWholeFile(gifFile);
        return code;
    };
    for (const auto& [target, file] : {std::pair{&png, &pngFile}, std::pair{&gif, &gifFile}}) {
        const DWORD refused = target->path.empty() ? 0 : StartSurfacePicture(target->path.c_str(), *file);
        if (refused != 0)
            return abandon(CannotOpen(*target, refused, file->refusal));
    }
    if (CreateSurface() != 0)
        return abandon(Fail(SIM_EXIT_IO, "the Surface could not be created"));

    const uint32_t seed = options.seedGiven ? options.seed : static_cast<uint32_t>(std::time(nullptr));
    BuildWorld(seed);
    // The animation's head goes into its new file now, and each picture as
    // it comes.
    const bool animated = !options.gif.empty();
    if (animated) {
        const DWORD failed = StartSurfaceGif(gifFile, GifDelay(options.every), options.scale);
        if (failed != 0)
            return abandon(CannotWrite(gif, failed, gifFile));
    }
    BenchTotals totals;
    const DWORD unpictured =
        RunFrames(options.frames, options.bench, options.from, animated ? options.every : 0, totals);
    if (unpictured != 0)
        return abandon(CannotWrite(gif, unpictured, gifFile));
    if (!options.png.empty()) {
        const DWORD failed = WriteSurfacePng(pngFile, options.scale);
        if (failed != 0)
            return abandon(CannotWrite(png, failed, pngFile));
    }
    if (animated) {
        const DWORD failed = FinishSurfaceGif(gifFile);
        if (failed != 0)
            return CannotWrite(gif, failed, gifFile);
    }
    if (options.bench)
        PrintBench(options.frames, seed, totals);
    return findings;
}

} // namespace

int main()
{
    const std::vector<std::string> arguments = CommandLineArguments();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const int code = Run(static_cast<int>(arguments.size()), argv.data());
    // The report, the usage and the figures are the program's result: one
    // that did not reach its reader (a full disk, a closed pipe) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || StandardOutputLost) {
        std::fputs("korvel-sim: cannot write the standard output\n", stderr);
        return SIM_EXIT_IO;
    }
    return code;
}
