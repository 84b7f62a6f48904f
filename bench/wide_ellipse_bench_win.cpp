// What a wide ellipse outline costs under Wine, side by side in one run:
// through the primitives as GDI's Ellipse (StrokeWideEllipses 0, as before)
// and stroked a step at a time (1), beside every other figure the scene
// script draws; then the GDI calls and pens that could stand in for Ellipse,
// with the cells each gets wrong; how the cost grows with the size and the
// pen; and the start-up with a script of each figure. Run it under Wine:
//   tools/wine-run BUILD bench/wide_ellipse_bench.exe [FIGURES [SCRIPT_LINES]]
// FIGURES (default 1000) of each figure, scripts of SCRIPT_LINES (default
// 10000) lines, the first "PENWIDTH 3" and "ELLIPSE 10 10 320 390 1".
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <windows.h>

#include "app/app.h"
#include "draw/ellipse_strokes.h"
#include "draw/primitives_win.h"
#include "sim/world.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

LARGE_INTEGER Frequency;

double Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(Frequency.QuadPart);
}

// Seconds for count calls of draw, everything landed.
double Time(int count, const std::function<void()>& draw)
{
    GdiFlush();
    const double from = Now();
    for (int i = 0; i < count; ++i)
        draw();
    GdiFlush();
    return Now() - from;
}

// The Surface after draw, from empty cells.
std::vector<uint8_t> Picture(const std::function<void()>& draw)
{
    GdiFlush();
    std::memset(Surface, CELL_EMPTY, SURFACE_CELLS);
    draw();
    GdiFlush();
    return std::vector<uint8_t>(Surface, Surface + SURFACE_CELLS);
}

int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

struct Box {
    int32_t l, t, r, b;
};
constexpr Box FINDING = {10, 10, 320, 390};

// Plain GDI on the Surface's DC with pen selected and the null brush.
void WithPen(HPEN pen, const std::function<void(HDC)>& draw)
{
    const HGDIOBJ old = SelectObject(SurfaceDC, pen);
    draw(SurfaceDC);
    SelectObject(SurfaceDC, old);
    DeleteObject(pen);
}

HPEN Geometric(DWORD style, int32_t width)
{
    const LOGBRUSH brush = {BS_SOLID, PaletteColor(CELL_WALL), 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | style, static_cast<DWORD>(width), &brush, 0, nullptr);
}

void PrimitivesTable(int count)
{
    const COLORREF wall = PaletteColor(CELL_WALL);
    struct Row {
        const char* name;
        int32_t pen;
        std::function<void()> draw;
    };
    const Row rows[] = {
        {"LINE 10 10 320 390, pen 3", 3, [&] { DrawLine(10, 10, 320, 390, wall); }},
        {"LINE 10 10 320 390, one cell", 0, [&] { DrawLine(10, 10, 320, 390, wall); }},
        {"BOX 10 10 320 390, pen 3", 3, [&] { DrawBox(10, 10, 320, 390, DRAW_OUTLINE, wall); }},
        {"BOX 10 10 320 390, one cell", 0, [&] { DrawBox(10, 10, 320, 390, DRAW_OUTLINE, wall); }},
        {"FILLBOX 10 10 320 390", 0, [&] { DrawBox(10, 10, 320, 390, DRAW_FILL, wall); }},
        {"FILLELLIPSE 10 10 320 390", 0, [&] { DrawEllipse(10, 10, 320, 390, DRAW_FILL, wall); }},
        {"ELLIPSE 10 10 320 390, one cell", 0, [&] { DrawEllipse(10, 10, 320, 390, DRAW_OUTLINE, wall); }},
        {"ELLIPSE 10 10 320 390, pen 3", 3, [&] { DrawEllipse(10, 10, 320, 390, DRAW_OUTLINE, wall); }},
    };
    std::printf("%d figures of each through the primitives, s per 1000 (GDI's Ellipse | stroked):\n", count);
    for (const Row& row : rows) {
        SetPenWidth(row.pen);
        double seconds[2];
        std::vector<uint8_t> cells[2];
        for (int32_t stroke : {0, 1}) {
            StrokeWideEllipses = stroke;
            cells[stroke] = Picture(row.draw);
            seconds[stroke] = Time(count, row.draw);
        }
        std::printf("  %-34s %8.3f | %8.3f   %d cells differ\n", row.name, seconds[0] * 1000 / count,
            seconds[1] * 1000 / count, Differing(cells[0], cells[1]));
    }
    SetPenWidth(0);
}

// The calls and pens that could draw the finding's outline, each against
// Ellipse with CreatePen's pen of 3: its time and the cells it gets wrong.
void CallsTable(int count)
{
    const COLORREF wall = PaletteColor(CELL_WALL);
    const auto [l, t, r, b] = FINDING;
    std::vector<Point> points;
    EllipseOutlinePoints(l, t, r, b, points);
    std::vector<POINT> chain;
    for (const Point& p : points)
        chain.push_back({p.x, p.y});
    chain.push_back(chain.front());
    const auto pieces = [&](HDC dc, size_t piece) {
        for (size_t from = 0; from + 1 < chain.size(); from += piece)
            Polyline(dc, &chain[from], static_cast<int>(std::min(piece, chain.size() - 1 - from) + 1));
    };
    const auto path = [&](HDC dc, bool widen) {
        BeginPath(dc);
        Ellipse(dc, l, t, r, b);
        EndPath(dc);
        if (!widen) {
            StrokePath(dc);
            return;
        }
        WidenPath(dc);
        const HBRUSH brush = CreateSolidBrush(wall);
        const HGDIOBJ old = SelectObject(dc, brush);
        FillPath(dc);
        SelectObject(dc, old);
        DeleteObject(brush);
    };
    struct Row {
        const char* name;
        std::function<HPEN()> pen;
        std::function<void(HDC)> draw;
    };
    const auto solid = [wall](int32_t width) {
        return [wall, width] { return CreatePen(PS_SOLID, width, wall); };
    };
    const auto ellipse = [&](HDC dc) { Ellipse(dc, l, t, r, b); };
    const Row rows[] = {
        {"Ellipse, CreatePen PS_SOLID 3", solid(3), ellipse},
        {"Ellipse, PS_SOLID 2", solid(2), ellipse},
        {"Ellipse, PS_SOLID 8", solid(8), ellipse},
        {"Ellipse, PS_SOLID 1 (cosmetic)", solid(1), ellipse},
        {"Ellipse, PS_INSIDEFRAME 3", [wall] { return CreatePen(PS_INSIDEFRAME, 3, wall); }, ellipse},
        {"Ellipse, geometric 3, round cap+join", [] { return Geometric(PS_ENDCAP_ROUND | PS_JOIN_ROUND, 3); },
            ellipse},
        {"Ellipse, geometric 3, flat cap, bevel", [] { return Geometric(PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 3); },
            ellipse},
        {"Ellipse, geometric 3, flat cap, miter", [] { return Geometric(PS_ENDCAP_FLAT | PS_JOIN_MITER, 3); },
            ellipse},
        {"Ellipse, geometric 3, square cap", [] { return Geometric(PS_ENDCAP_SQUARE | PS_JOIN_ROUND, 3); },
            ellipse},
        {"Ellipse, geometric 1, round", [] { return Geometric(PS_ENDCAP_ROUND | PS_JOIN_ROUND, 1); },
            ellipse},
        {"Arc, whole, PS_SOLID 3", solid(3), [&](HDC dc) { Arc(dc, l, t, r, b, 0, 0, 0, 0); }},
        {"RoundRect as the ellipse, PS_SOLID 3", solid(3),
            [&](HDC dc) { RoundRect(dc, l, t, r, b, r - l, b - t); }},
        {"path: StrokePath, PS_SOLID 3", solid(3), [&](HDC dc) { path(dc, false); }},
        {"path: WidenPath + FillPath, 3", solid(3), [&](HDC dc) { path(dc, true); }},
        {"Polyline of the chain, one call, 3", solid(3), [&](HDC dc) { pieces(dc, chain.size()); }},
        {"Polyline of the chain in 16s, 3", solid(3), [&](HDC dc) { pieces(dc, 16); }},
        {"Polyline a step at a time, 3", solid(3), [&](HDC dc) { pieces(dc, 1); }},
    };
    std::printf("\nThe finding's outline by other calls and pens, %d of each, s per 1000, cells unlike "
                "Ellipse with PS_SOLID 3:\n",
        count);
    std::vector<uint8_t> reference;
    for (const Row& row : rows) {
        const auto once = [&] { WithPen(row.pen(), row.draw); };
        const std::vector<uint8_t> cells = Picture(once);
        if (reference.empty())
            reference = cells;
        const double seconds = Time(count, once);
        std::printf("  %-40s %8.3f   %6d cells differ\n", row.name, seconds * 1000 / count,
            Differing(cells, reference));
    }
}

// The old and the new drawing of pen 3 as the ellipse grows, and of the
// finding's ellipse as the pen grows.
void GrowthTable(int count)
{
    const COLORREF wall = PaletteColor(CELL_WALL);
    struct Row {
        int32_t pen;
        Box box;
    };
    const Row rows[] = {{3, {150, 180, 170, 200}}, {3, {140, 170, 180, 210}}, {3, {120, 150, 200, 230}},
        {3, {80, 110, 240, 270}}, {3, FINDING}, {2, FINDING}, {8, FINDING}, {40, FINDING}, {256, FINDING}};
    std::printf(
        "\nELLIPSE outlines by size and pen, %d of each, s per 1000 (GDI's Ellipse | stroked):\n", count);
    for (const Row& row : rows) {
        const auto [l, t, r, b] = row.box;
        SetPenWidth(row.pen);
        double seconds[2];
        for (int32_t stroke : {0, 1}) {
            StrokeWideEllipses = stroke;
            const int n = row.pen > 40 && stroke == 0 ? std::max(count / 20, 1) : count;
            seconds[stroke] = Time(n, [&] { DrawEllipse(l, t, r, b, DRAW_OUTLINE, wall); }) / n;
        }
        std::printf("  %3d x %3d, pen %3d %30s %8.3f | %8.3f\n", r - l, b - t, row.pen, "", seconds[0] * 1000,
            seconds[1] * 1000);
    }
    SetPenWidth(0);
}

// BuildWorld, as korvel.exe starts, with a script of lines of one figure as
// init.txt: the finding's wide ellipses drawn both ways, and each other
// figure; less the world without a script, per 1000 lines.
void ScriptTable(int lines)
{
    std::array<char, MAX_PATH> temp = {};
    GetTempPathA(static_cast<DWORD>(temp.size()), temp.data());
    const std::string directory = std::string(temp.data()) + "korvel_wide_ellipse_bench";
    CreateDirectoryA(directory.c_str(), nullptr);
    SetCurrentDirectoryA(directory.c_str());
    const auto build = [](const std::string& script) {
        std::FILE* file = std::fopen("init.txt", "wb");
        std::fwrite(script.data(), 1, script.size(), file);
        std::fclose(file);
        return Time(1, [] { BuildWorld(1); });
    };
    DeleteFileA("init.txt");
    const double bare = Time(1, [] { BuildWorld(1); });
    struct Row {
        const char* pen;
        const char* line;
        int32_t stroke;
    };
    const Row rows[] = {
        {"PENWIDTH 3", "ELLIPSE 10 10 320 390 1", 0},
        {"PENWIDTH 3", "ELLIPSE 10 10 320 390 1", 1},
        {"PENWIDTH 0", "ELLIPSE 10 10 320 390 1", 1},
        {"PENWIDTH 3", "LINE 10 10 320 390 1", 1},
        {"PENWIDTH 3", "BOX 10 10 320 390 1", 1},
        {"PENWIDTH 0", "FILLBOX 10 10 320 390 1", 1},
        {"PENWIDTH 0", "FILLELLIPSE 10 10 320 390 1", 1},
    };
    std::printf("\nBuildWorld with a script of %d lines of one figure, s, and s per 1000 lines beyond the "
                "world's own %.3f s:\n",
        lines, bare);
    std::vector<uint8_t> wide[2];
    for (const Row& row : rows) {
        std::string script = std::string(row.pen) + "\n";
        for (int i = 0; i < lines; ++i)
            script += std::string(row.line) + "\n";
        StrokeWideEllipses = row.stroke;
        const double seconds = build(script);
        const bool finding =
            std::string(row.pen) == "PENWIDTH 3" && std::string(row.line).starts_with("ELLIPSE");
        if (finding)
            wide[row.stroke] = std::vector<uint8_t>(Surface, Surface + SURFACE_CELLS);
        std::printf("  %-10s %-28s %-14s %8.3f %8.3f\n", row.pen, row.line,
            !finding              ? ""
                : row.stroke == 0 ? "GDI's Ellipse"
                                  : "stroked",
            seconds, (seconds - bare) * 1000 / lines);
    }
    std::printf("  the two worlds with the wide ellipses: %d cells differ\n", Differing(wide[0], wide[1]));
    DeleteFileA("init.txt");
    SetCurrentDirectoryA(temp.data());
    RemoveDirectoryA(directory.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 1000;
    const int lines = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 10000;
    QueryPerformanceFrequency(&Frequency);
    OpenTestHost();
    UseAppPalette();
    SetMirrorToWindow(0);
    const int32_t stroked = StrokeWideEllipses;
    std::printf("Wide ellipse outlines under %s; stroked by default: %s\n\n",
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr ? "Wine" : "Windows",
        stroked != 0 ? "yes" : "no");
    PrimitivesTable(count);
    CallsTable(std::max(count / 10, 1));
    GrowthTable(std::max(count / 10, 1));
    ScriptTable(lines);
    StrokeWideEllipses = stroked;
    return 0;
}
