// Measures the start-up world build (BuildWorld: scene, reservoir, scene
// script, border) with a scene script of 10,000 far and huge figures of every
// command: outlines and lines far from the Surface, boxes and ellipses that
// enclose it, fills that cover it, and lines of every pen width, some
// crossing it. Run it under Wine:
//   tools/wine-run BUILD bench/far_script_bench.exe [RUNS]
// or write the script, to time the real start-up with it as init.txt
// (bench/korvel_frame_timing.exe prints process creation to first present):
//   tools/wine-run BUILD bench/far_script_bench.exe --write FILE
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

#include "app/app.h"
#include "support/test_host_win.h"

namespace {

constexpr int kFigures = 10000;

uint32_t Seed = 12;

uint32_t Random()
{
    Seed = Seed * 1664525u + 1013904223u;
    return Seed;
}

// A coordinate anywhere from 2^20 to 2^31 - 1 cells away from 0, either way.
int64_t Far()
{
    const int64_t magnitude = (int64_t{1} << 20) + Random() % ((int64_t{1} << 31) - (int64_t{1} << 20));
    return (Random() & 1) != 0 ? magnitude : -magnitude;
}

std::string Line(const char* word, int64_t a, int64_t b, int64_t c, int64_t d)
{
    return std::string(word) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
        " " + std::to_string(d) + " " + std::to_string(Random() % 4) + "\n";
}

std::string MakeScript()
{
    constexpr std::array<int64_t, 6> pens = {0, 3, 40, 1000, 100000, 2147483647};
    constexpr std::array<const char*, 4> shapes = {"BOX", "FILLBOX", "ELLIPSE", "FILLELLIPSE"};
    std::string script;
    for (int i = 0; i < kFigures; ++i) {
        if (i % 20 == 0)
            script += "PENWIDTH " + std::to_string(pens[Random() % pens.size()]) + "\n";
        const char* shape = shapes[Random() % shapes.size()];
        const int64_t corner = Far() / 2; // far, yet the box around the Surface fits 32 bits
        switch (Random() % 5) {
        case 0: // a line between two far points, almost always missing the Surface
            script += Line("LINE", Far(), Far(), Far(), Far());
            break;
        case 1: { // a line through a point of the Surface, from far to far
            const int64_t x = Random() % 336, y = Random() % 402, dx = Far() / 2, dy = Far() / 2;
            script += Line("LINE", x - dx, y - dy, x + dx, y + dy);
            break;
        }
        case 2: // a shape far to one side
            script += Line(shape, corner, corner, corner + std::abs(Far()) / 2, corner + std::abs(Far()) / 2);
            break;
        default: // a shape around the whole Surface, its edges far away
            script += Line(shape, -std::abs(Far()), -std::abs(Far()), std::abs(Far()), std::abs(Far()));
            break;
        }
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
    if (argc > 2 && std::string(argv[1]) == "--write") {
        const std::string script = MakeScript();
        std::FILE* out = std::fopen(argv[2], "wb");
        if (out == nullptr)
            return 1;
        std::fwrite(script.data(), 1, script.size(), out);
        return std::fclose(out) == 0 ? 0 : 1;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    OpenTestHost();

    std::array<char, MAX_PATH> temp = {};
    GetTempPathA(static_cast<DWORD>(temp.size()), temp.data());
    const std::string directory = std::string(temp.data()) + "korvel_far_script_bench";
    CreateDirectoryA(directory.c_str(), nullptr);
    SetCurrentDirectoryA(directory.c_str());
    const std::string script = MakeScript();
    std::FILE* file = std::fopen("init.txt", "wb");
    std::fwrite(script.data(), 1, script.size(), file);
    std::fclose(file);

    LARGE_INTEGER frequency, from, to;
    QueryPerformanceFrequency(&frequency);
    // The world without the script, to tell the script's share.
    DeleteFileA("init.txt");
    QueryPerformanceCounter(&from);
    BuildWorld(1);
    GdiFlush();
    QueryPerformanceCounter(&to);
    const double bare = Seconds(from, to, frequency);
    file = std::fopen("init.txt", "wb");
    std::fwrite(script.data(), 1, script.size(), file);
    std::fclose(file);

    double best = 1e9, total = 0;
    for (int run = 0; run < runs; ++run) {
        QueryPerformanceCounter(&from);
        BuildWorld(1);
        GdiFlush();
        QueryPerformanceCounter(&to);
        const double s = Seconds(from, to, frequency);
        best = s < best ? s : best;
        total += s;
    }
    std::printf(
        "BuildWorld with a script of %d far and huge figures (%zu bytes): best %.3f s, mean %.3f s over "
        "%d runs; without the script %.3f s\n",
        kFigures, script.size(), best, total / runs, runs, bare);
    DeleteFileA("init.txt");
    SetCurrentDirectoryA(temp.data());
    RemoveDirectoryA(directory.c_str());
    return 0;
}
