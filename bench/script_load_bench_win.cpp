// Measures how long LoadSceneScript takes for a script of 100,000 drawing
// lines (lines, boxes and ellipses of every kind, with a few pen widths) into
// the real WinG Surface. Run it under Wine:
//   tools/wine-run BUILD script_load_bench.exe [WORD]
// where WORD (LINE, BOX, ...) makes every line that one command.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <windows.h>

#include "app/script_run.h"
#include "draw/primitives_win.h"
#include "script/scene_script.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"

namespace {

constexpr int kLines = 100000;
constexpr int kRuns = 5;

uint32_t Seed = 2024;

int32_t Random(int32_t n)
{
    Seed = Seed * 22695477u + 1u;
    return static_cast<int32_t>((Seed >> 16) & 0x7FFF) % n;
}

std::string MakeScript(const char* only)
{
    constexpr std::array<const char*, 5> words = {"LINE", "BOX", "FILLBOX", "ELLIPSE", "FILLELLIPSE"};
    std::string script;
    for (int i = 0; i < kLines; ++i) {
        if (i % 100 == 0)
            script += "PENWIDTH " + std::to_string(Random(4)) + "\n";
        const int32_t x = Random(336), y = Random(402);
        const int32_t word = Random(5);
        script += std::string(only != nullptr ? only : words[word]) + " " + std::to_string(x) + " " +
            std::to_string(y) + " " + std::to_string(x + Random(80) - 20) + " " +
            std::to_string(y + Random(80) - 20) + " " + std::to_string(Random(4)) + "\n";
    }
    return script;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency)
{
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    OpenTestHost();
    BeginPalette();
    for (COLORREF c : {0x000000, 0x00FF00, 0xFFFF00, 0xFFA000})
        AddPaletteColor(c);
    EndPalette();
    SetMirrorToWindow(0);

    std::array<char, MAX_PATH> temp = {};
    GetTempPathA(static_cast<DWORD>(temp.size()), temp.data());
    const std::string directory = std::string(temp.data()) + "korvel_script_bench";
    CreateDirectoryA(directory.c_str(), nullptr);
    SetCurrentDirectoryA(directory.c_str());
    const std::string script = MakeScript(argc > 1 ? argv[1] : nullptr);
    std::FILE* file = std::fopen("init.txt", "wb");
    std::fwrite(script.data(), 1, script.size(), file);
    std::fclose(file);

    LARGE_INTEGER frequency, from, to;
    QueryPerformanceFrequency(&frequency);
    double best = 1e9, total = 0;
    for (int run = 0; run < kRuns; ++run) {
        QueryPerformanceCounter(&from);
        LoadSceneScript();
        GdiFlush();
        QueryPerformanceCounter(&to);
        const double s = Seconds(from, to, frequency);
        best = s < best ? s : best;
        total += s;
    }
    // Reading and parsing alone, without drawing.
    QueryPerformanceCounter(&from);
    int32_t parsed = 0;
    file = std::fopen("init.txt", "rb");
    ScriptReader reader;
    StartScriptReader(reader, file);
    ScriptPiece piece;
    ScriptLine line = {};
    while (ReadScriptPiece(reader, piece))
        parsed += ParseScriptLine(piece.data(), line) > 0 ? 1 : 0;
    std::fclose(file);
    QueryPerformanceCounter(&to);

    std::printf("%s: ", argc > 1 ? argv[1] : "mixed");
    std::printf(
        "script of %d drawing lines (%zu bytes): LoadSceneScript best %.3f s, mean %.3f s over %d runs; "
        "reading and parsing alone %.3f s (%d lines)\n",
        kLines, script.size(), best, total / kRuns, kRuns, Seconds(from, to, frequency), parsed);
    DeleteFileA("init.txt");
    SetCurrentDirectoryA(temp.data());
    RemoveDirectoryA(directory.c_str());
    return 0;
}
