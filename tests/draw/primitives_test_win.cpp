// The drawing primitives through real GDI into the real WinG Surface: which
// cells each figure covers, and the DC discipline around every call.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "draw/primitives_win.h"
#include "draw/window_view_win.h"
#include "sim/world.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

using Cell = std::pair<int, int>;
using CellSet = std::set<Cell>;

class Primitives : public testing::Test {
protected:
    void SetUp() override
    {
        OpenTestHost();
        UseAppPalette();
        SetMirrorToWindow(0);
        SetPenWidth(0);
        FillSurface(CELL_EMPTY);
    }
    void TearDown() override { SetPenWidth(0); }

    static void FillSurface(uint8_t value)
    {
        GdiFlush();
        std::memset(Surface, value, SURFACE_CELLS);
    }
};

// The cells that hold value, after everything drawn so far has landed.
CellSet CellsHolding(uint8_t value)
{
    GdiFlush();
    CellSet cells;
    for (int y = 0; y < SURFACE_HEIGHT; ++y)
        for (int x = 0; x < SURFACE_WIDTH; ++x)
            if (Surface[CellIndex(x, y)] == value)
                cells.insert({x, y});
    return cells;
}

CellSet Rect(int left, int top, int right, int bottom)
{
    CellSet cells;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            cells.insert({x, y});
    return cells;
}

CellSet Ring(int left, int top, int right, int bottom)
{
    CellSet cells = Rect(left, top, right, bottom);
    for (const Cell& c : Rect(left + 1, top + 1, right - 1, bottom - 1))
        cells.erase(c);
    return cells;
}

// A readable account of how two cell sets differ.
std::string Difference(const CellSet& got, const CellSet& want)
{
    std::ostringstream out;
    int shown = 0;
    for (const Cell& c : got)
        if (!want.contains(c) && shown++ < 12)
            out << " extra(" << c.first << "," << c.second << ")";
    for (const Cell& c : want)
        if (!got.contains(c) && shown++ < 24)
            out << " missing(" << c.first << "," << c.second << ")";
    return out.str();
}

CellSet Cells(std::initializer_list<Cell> cells)
{
    return CellSet(cells);
}

CellSet Union(CellSet a, const CellSet& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// One figure drawn over a Surface of empty cells with wall colour, and every
// cell that it must turn into wall: the whole set is compared.
struct ExactCase {
    const char* name;
    int32_t penWidth;
    std::function<void(COLORREF)> draw;
    CellSet cells;
};

TEST_F(Primitives, CellsThatEachFigureCovers)
{
    const std::vector<ExactCase> cases = {
        {"line along row 59, end point excluded", 0, [](COLORREF c) { DrawLine(0, 59, 312, 59, c); },
            Rect(0, 59, 312, 60)},
        {"line up column 311, end point excluded", 0, [](COLORREF c) { DrawLine(311, 2, 311, 18, c); },
            Rect(311, 2, 312, 18)},
        {"line drawn right to left", 1, [](COLORREF c) { DrawLine(20, 7, 10, 7, c); }, Rect(11, 7, 21, 8)},
        {"diagonal line", 0, [](COLORREF c) { DrawLine(5, 5, 9, 9, c); },
            Cells({{5, 5}, {6, 6}, {7, 7}, {8, 8}})},
        {"shallow line: one cell per column", 0, [](COLORREF c) { DrawLine(0, 0, 9, 2, c); },
            Cells({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}})},
        {"zero-length line", 0, [](COLORREF c) { DrawLine(40, 40, 40, 40, c); }, {}},
        {"line far outside crossing the Surface", 0, [](COLORREF c) { DrawLine(-5000, 100, 5000, 100, c); },
            Rect(0, 100, 336, 101)},
        {"diagonal from outside to outside", 0, [](COLORREF c) { DrawLine(-100, -100, 500, 500, c); },
            [] {
                CellSet d;
                for (int i = 0; i < 336; ++i)
                    d.insert({i, i});
                return d;
            }()},
        {"line entirely outside", 0, [](COLORREF c) { DrawLine(-10, -1, 400, -1, c); }, {}},
        {"pixel", 0, [](COLORREF c) { DrawPixel(7, 9, c); }, Cells({{7, 9}})},
        {"pixels just outside every edge", 0,
            [](COLORREF c) {
                DrawPixel(336, 0, c);
                DrawPixel(-1, 5, c);
                DrawPixel(0, 402, c);
                DrawPixel(5, -1, c);
            },
            {}},
        {"border ring", 0, [](COLORREF c) { DrawBox(0, 0, 336, 402, DRAW_OUTLINE, c); },
            Ring(0, 0, 336, 402)},
        {"box outline and fill", 0, [](COLORREF c) { DrawBox(10, 10, 20, 20, DRAW_OUTLINE | DRAW_FILL, c); },
            Rect(10, 10, 20, 20)},
        {"box fill alone is one cell short", 0, [](COLORREF c) { DrawBox(10, 10, 20, 20, DRAW_FILL, c); },
            Rect(10, 10, 19, 19)},
        {"style bits beyond the two are ignored", 0,
            [](COLORREF c) { DrawBox(10, 10, 20, 20, 4 | DRAW_OUTLINE, c); }, Ring(10, 10, 20, 20)},
        {"box style 0", 0, [](COLORREF c) { DrawBox(10, 10, 20, 20, 0, c); }, {}},
        {"ellipse style 0", 3, [](COLORREF c) { DrawEllipse(10, 10, 40, 40, 0, c); }, {}},
        {"one-cell pen width 1 as 0", 1, [](COLORREF c) { DrawBox(3, 4, 9, 8, DRAW_OUTLINE, c); },
            Ring(3, 4, 9, 8)},
        {"clipped at the left edge", 0,
            [](COLORREF c) { DrawBox(-5, 100, 5, 110, DRAW_OUTLINE | DRAW_FILL, c); }, Rect(0, 100, 5, 110)},
        {"clipped at the right edge", 0,
            [](COLORREF c) { DrawBox(330, 100, 345, 110, DRAW_OUTLINE | DRAW_FILL, c); },
            Rect(330, 100, 336, 110)},
        {"clipped at the top edge", 0,
            [](COLORREF c) { DrawBox(100, -5, 110, 5, DRAW_OUTLINE | DRAW_FILL, c); }, Rect(100, 0, 110, 5)},
        {"clipped at the bottom edge", 0,
            [](COLORREF c) { DrawBox(100, 395, 110, 410, DRAW_OUTLINE | DRAW_FILL, c); },
            Rect(100, 395, 110, 402)},
        {"hollow box around the Surface", 0, [](COLORREF c) { DrawBox(-1, -1, 337, 403, DRAW_OUTLINE, c); },
            {}},
        {"filled box around the Surface", 0, [](COLORREF c) { DrawBox(-9, -9, 400, 500, DRAW_FILL, c); },
            Rect(0, 0, 336, 402)},
        {"two figures: the later one wins", 0,
            [](COLORREF c) {
                DrawBox(0, 0, 30, 30, DRAW_OUTLINE | DRAW_FILL, c);
                DrawBox(5, 5, 10, 10, DRAW_OUTLINE | DRAW_FILL, PaletteColor(2));
            },
            [] {
                CellSet s = Rect(0, 0, 30, 30);
                for (const Cell& c : Rect(5, 5, 10, 10))
                    s.erase(c);
                return s;
            }()},
    };
    for (const ExactCase& test : cases) {
        FillSurface(CELL_EMPTY);
        SetPenWidth(test.penWidth);
        test.draw(PaletteColor(CELL_WALL));
        const CellSet got = CellsHolding(CELL_WALL);
        EXPECT_EQ(got, test.cells) << test.name << ":" << Difference(got, test.cells);
    }
}

TEST_F(Primitives, EveryPaletteIndexIsStoredAsItself)
{
    FillSurface(CELL_WALL);
    DrawBox(0, 0, 336, 402, DRAW_OUTLINE | DRAW_FILL, PaletteColor(CELL_EMPTY));
    EXPECT_EQ(CellsHolding(CELL_EMPTY), Rect(0, 0, 336, 402)) << "every cell emptied";
    for (uint8_t i : {CELL_GRAIN, CELL_GRAIN_DARK, CELL_WALL}) {
        DrawLine(3, 3, 200, 300, PaletteColor(i));
        DrawEllipse(100, 100, 150, 130, DRAW_FILL, PaletteColor(i));
        EXPECT_EQ(Surface[CellIndex(3, 3)], i);
        EXPECT_EQ(Surface[CellIndex(125, 115)], i);
    }
}

// Shapes whose exact cells are the platform's: they are bounded instead.
struct BoundedCase {
    const char* name;
    int32_t penWidth;
    std::function<void(COLORREF)> draw;
    CellSet mustCover; // every one of these
    CellSet mayCover; // and nothing outside these
};

CellSet Disc(int cx, int cy, int r)
{
    CellSet cells;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                cells.insert({x, y});
    return cells;
}

// The cells of an ellipse inscribed in the box whose centres lie at least
// margin inside (margin > 0) or at most -margin outside it.
CellSet EllipseCells(int left, int top, int right, int bottom, double margin)
{
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    const double a = (right - left) / 2.0 - margin, b = (bottom - top) / 2.0 - margin;
    CellSet cells;
    for (int y = top - 2; y < bottom + 2; ++y)
        for (int x = left - 2; x < right + 2; ++x) {
            const double u = (x - cx) / a, v = (y - cy) / b;
            if (a > 0 && b > 0 && u * u + v * v <= 1 && x >= 0 && y >= 0 && x < 336 && y < 402)
                cells.insert({x, y});
        }
    return cells;
}

TEST_F(Primitives, WideStrokesAndEllipsesStayInTheirBounds)
{
    const std::vector<BoundedCase> cases = {
        {"wide line covers its end point, with round ends", 5,
            [](COLORREF c) { DrawLine(50, 100, 100, 100, c); },
            Union(Rect(50, 99, 101, 102), Cells({{48, 100}, {102, 100}})), Rect(47, 97, 104, 104)},
        {"wide vertical line", 4, [](COLORREF c) { DrawLine(200, 50, 200, 80, c); }, Rect(199, 50, 201, 81),
            Rect(197, 47, 203, 84)},
        {"wide outline reaches outside and inside the box", 6,
            [](COLORREF c) { DrawBox(100, 100, 140, 130, DRAW_OUTLINE, c); },
            Union(Ring(99, 99, 141, 131), Ring(101, 101, 139, 129)),
            [] {
                CellSet s = Rect(96, 96, 144, 134);
                for (const Cell& c : Rect(104, 104, 136, 126))
                    s.erase(c);
                return s;
            }()},
        {"wide outline with fill", 6,
            [](COLORREF c) { DrawBox(100, 100, 140, 130, DRAW_OUTLINE | DRAW_FILL, c); },
            Rect(99, 99, 141, 131), Rect(96, 96, 144, 134)},
        {"filled ellipse inside its box", 0,
            [](COLORREF c) { DrawEllipse(20, 30, 80, 60, DRAW_OUTLINE | DRAW_FILL, c); },
            EllipseCells(20, 30, 80, 60, 1.0), Rect(20, 30, 80, 60)},
        {"filled ellipse without pen", 0, [](COLORREF c) { DrawEllipse(20, 30, 80, 60, DRAW_FILL, c); },
            EllipseCells(20, 30, 80, 60, 1.5), Rect(20, 30, 80, 60)},
        {"ellipse outline is hollow", 0, [](COLORREF c) { DrawEllipse(20, 30, 80, 60, DRAW_OUTLINE, c); },
            Cells({{20, 44}, {79, 45}, {49, 30}, {50, 59}}),
            [] {
                CellSet s = EllipseCells(20, 30, 80, 60, -1.0);
                for (const Cell& c : EllipseCells(20, 30, 80, 60, 2.0))
                    s.erase(c);
                return s;
            }()},
        {"circle clipped at the corner", 0, [](COLORREF c) { DrawEllipse(-50, -50, 50, 50, DRAW_FILL, c); },
            EllipseCells(-50, -50, 50, 50, 1.5), EllipseCells(-50, -50, 50, 50, -1.0)},
        {"very wide pen covers a disc at a zero-length line's ends", 40,
            [](COLORREF c) { DrawLine(150, 150, 151, 150, c); }, Disc(150, 150, 18), Disc(150, 150, 22)},
    };
    for (const BoundedCase& test : cases) {
        FillSurface(CELL_EMPTY);
        SetPenWidth(test.penWidth);
        test.draw(PaletteColor(CELL_WALL));
        const CellSet got = CellsHolding(CELL_WALL);
        for (const Cell& c : test.mustCover) {
            if (c.first >= 0 && c.second >= 0 && c.first < 336 && c.second < 402) {
                EXPECT_TRUE(got.contains(c)) << test.name << ": missing " << c.first << "," << c.second;
            }
        }
        for (const Cell& c : got)
            EXPECT_TRUE(test.mayCover.contains(c)) << test.name << ": stray " << c.first << "," << c.second;
    }
}

// Every primitive, with every style, pen width and mirror setting: both DCs
// end with the null pen and brush, and nothing the call made is left.
TEST_F(Primitives, DeviceContextDiscipline)
{
    ShowTestWindow();
    const COLORREF c = PaletteColor(CELL_WALL);
    const std::vector<std::pair<const char*, std::function<void(int32_t)>>> figures = {
        {"pixel", [c](int32_t) { DrawPixel(5, 5, c); }},
        {"line", [c](int32_t) { DrawLine(1, 2, 300, 200, c); }},
        {"box", [c](int32_t style) { DrawBox(10, 20, 100, 200, style, c); }},
        {"ellipse", [c](int32_t style) { DrawEllipse(10, 20, 100, 200, style, c); }},
        // Worked out as cells and painted with a brush: no end point of its
        // own lies near the Surface.
        {"far line", [c](int32_t) { DrawLine(INT32_MIN, 5, INT32_MAX, 100, c); }},
    };
    const HGDIOBJ nullPen = GetStockObject(NULL_PEN);
    const HGDIOBJ nullBrush = GetStockObject(NULL_BRUSH);
    DrawBox(0, 0, 5, 5, DRAW_OUTLINE | DRAW_FILL, c); // any first-use objects of the platform
    const DWORD objects = GdiObjectCount();
    for (int32_t mirror : {0, 1, 5})
        for (int32_t width : {0, 1, 3, -4})
            for (int32_t style : {0, DRAW_OUTLINE, DRAW_FILL, DRAW_OUTLINE | DRAW_FILL, 0x7FFFFFFF})
                for (const auto& [name, draw] : figures) {
                    SetMirrorToWindow(mirror);
                    SetPenWidth(width);
                    draw(style);
                    for (HDC dc : {WindowDC, SurfaceDC}) {
                        ASSERT_EQ(GetCurrentObject(dc, OBJ_PEN), nullPen) << name << " style " << style;
                        ASSERT_EQ(GetCurrentObject(dc, OBJ_BRUSH), nullBrush) << name << " style " << style;
                    }
                    ASSERT_EQ(GdiObjectCount(), objects)
                        << name << " style " << style << " mirror " << mirror;
                }
}

TEST_F(Primitives, MirroringDrawsOnTheWindowAndOnlyThen)
{
    ShowTestWindow();
    const COLORREF blue = RGB(0, 0, 255);
    const auto drawAll = [] {
        const COLORREF c = PaletteColor(CELL_WALL);
        DrawPixel(3, 3, c);
        DrawLine(0, 100, 336, 100, c);
        DrawBox(20, 20, 60, 60, DRAW_OUTLINE | DRAW_FILL, c);
        DrawEllipse(100, 150, 300, 400, DRAW_FILL, c);
        DrawLine(INT32_MIN, 380, INT32_MAX, 381, c); // worked out as cells
    };
    PaintWindow(blue);
    const std::vector<COLORREF> before = WindowPixels();
    SetMirrorToWindow(0);
    drawAll();
    EXPECT_EQ(WindowPixels(), before) << "mirroring off: not one pixel of the window changed";
    EXPECT_EQ(Surface[CellIndex(3, 3)], CELL_WALL);

    SetMirrorToWindow(1);
    FillSurface(CELL_EMPTY);
    drawAll();
    GdiFlush();
    const COLORREF green = RGB(0, 255, 0);
    for (auto [x, y] : {Cell{3, 3}, Cell{0, 100}, Cell{335, 100}, Cell{40, 40}, Cell{200, 275}}) {
        EXPECT_EQ(GetPixel(WindowDC, x, y), green) << x << "," << y;
        EXPECT_EQ(Surface[CellIndex(x, y)], CELL_WALL) << x << "," << y;
    }
    EXPECT_EQ(GetPixel(WindowDC, 10, 300), blue);
    EXPECT_NE(Surface[CellIndex(10, 380)] == CELL_WALL, Surface[CellIndex(10, 381)] == CELL_WALL);
    for (const int y : {380, 381})
        EXPECT_EQ(GetPixel(WindowDC, 10, y), Surface[CellIndex(10, y)] == CELL_WALL ? green : blue) << y;
}

// Any 32-bit number from the scene script: each extreme figure draws exactly
// the cells of a plain figure that GDI handles as it is, and returns at once.
struct ExtremeCase {
    const char* name;
    std::function<void(COLORREF)> extreme;
    std::function<void(COLORREF)> plain;
};

TEST_F(Primitives, ExtremeCoordinatesAndPenWidths)
{
    constexpr int32_t MIN = INT32_MIN, MAX = INT32_MAX;
    constexpr int32_t P28 = 1 << 28, P29 = 1 << 29;
    const auto pen = [](int32_t width, std::function<void(COLORREF)> draw) {
        return [width, draw](COLORREF c) {
            SetPenWidth(width);
            draw(c);
            SetPenWidth(0);
        };
    };
    const auto all = [](COLORREF c) { DrawBox(-1, -1, 400, 500, DRAW_OUTLINE | DRAW_FILL, c); };
    const auto none = [](COLORREF) {};
    std::vector<ExtremeCase> cases = {
        {"row from end to end of the range", [](COLORREF c) { DrawLine(MIN, 0, MAX, 0, c); },
            [](COLORREF c) { DrawLine(-10, 0, 400, 0, c); }},
        {"shallow line through the origin", [](COLORREF c) { DrawLine(-3 * P29, -P29, 3 * P29, P29, c); },
            [](COLORREF c) { DrawLine(-300, -100, 1200, 400, c); }},
        {"slope 2/5", [](COLORREF c) { DrawLine(5 * P28, 2 * P28, -5 * P28, -2 * P28, c); },
            [](COLORREF c) { DrawLine(2000, 800, -500, -200, c); }},
        {"steep line", [](COLORREF c) { DrawLine(-P29, -3 * P29, P29, 3 * P29, c); },
            [](COLORREF c) { DrawLine(-200, -600, 200, 600, c); }},
        {"diagonal of the whole range", [](COLORREF c) { DrawLine(MIN, MIN, MAX, MAX, c); },
            [](COLORREF c) { DrawLine(-5, -5, 500, 500, c); }},
        {"line from inside to the far corner", [](COLORREF c) { DrawLine(10, 10, MAX, MAX, c); },
            [](COLORREF c) { DrawLine(10, 10, 500, 500, c); }},
        {"line wholly beyond the range's edge", [](COLORREF c) { DrawLine(MAX, MIN, MAX, MAX, c); }, none},
        {"pixels at the range's ends",
            [](COLORREF c) {
                DrawPixel(MIN, MIN, c);
                DrawPixel(MAX, 0, c);
                DrawPixel(0, MAX, c);
            },
            none},
        {"ring as wide as the range", [](COLORREF c) { DrawBox(MIN, 10, MAX, 20, DRAW_OUTLINE, c); },
            [](COLORREF c) { DrawBox(-10, 10, 400, 20, DRAW_OUTLINE, c); }},
        {"reversed fill over the whole range", [](COLORREF c) { DrawBox(MAX, MAX, MIN, MIN, DRAW_FILL, c); },
            all},
        {"reversed small box", [](COLORREF c) { DrawBox(20, 30, 10, 10, DRAW_OUTLINE | DRAW_FILL, c); },
            [](COLORREF c) { DrawBox(10, 10, 20, 30, DRAW_OUTLINE | DRAW_FILL, c); }},
        {"hollow ring around the range", [](COLORREF c) { DrawBox(MIN, MIN, MAX, MAX, DRAW_OUTLINE, c); },
            none},
        {"wide ring far outside the Surface",
            pen(1000, [](COLORREF c) { DrawBox(-P28, 50, 100, P28, DRAW_OUTLINE, c); }),
            pen(1000, [](COLORREF c) { DrawBox(-2000, 50, 100, 3000, DRAW_OUTLINE, c); })},
        {"negative pen width draws as its magnitude",
            pen(-5, [](COLORREF c) { DrawLine(50, 60, 250, 90, c); }),
            pen(5, [](COLORREF c) { DrawLine(50, 60, 250, 90, c); })},
        {"the most negative pen width", pen(MIN, [](COLORREF c) { DrawLine(100, 100, 101, 100, c); }), all},
        {"the widest pen", pen(MAX, [](COLORREF c) { DrawLine(MIN, MIN, MIN, MIN + 1, c); }), none},
        {"the widest pen near the Surface",
            pen(MAX, [](COLORREF c) { DrawLine(-(1 << 29), 0, -(1 << 29), 1, c); }), all},
        {"wide pen too far away", pen(1 << 24, [](COLORREF c) { DrawLine(MIN, -P28, MAX, -P28, c); }), none},
        {"ring with a pen wider than the range",
            pen(MAX, [](COLORREF c) { DrawBox(10, 10, 20, 20, DRAW_OUTLINE, c); }), all},
        {"filled ellipse over the whole range",
            [](COLORREF c) { DrawEllipse(MIN, MIN, MAX, MAX, DRAW_OUTLINE | DRAW_FILL, c); }, all},
        {"ellipse outline around the whole range",
            [](COLORREF c) { DrawEllipse(MIN, MIN, MAX, MAX, DRAW_OUTLINE, c); }, none},
        {"flat ellipse across the range",
            [](COLORREF c) { DrawEllipse(MIN, 100, MAX, 110, DRAW_OUTLINE | DRAW_FILL, c); },
            [](COLORREF c) { DrawBox(-10, 100, 400, 110, DRAW_OUTLINE | DRAW_FILL, c); }},
        {"ellipse drawn with a pen GDI would take minutes on",
            pen(1 << 20, [](COLORREF c) { DrawEllipse(0, 0, 100, 100, DRAW_OUTLINE, c); }), all},
        {"large ellipse far away", [](COLORREF c) { DrawEllipse(1 << 30, 0, MAX, MAX, DRAW_FILL, c); }, none},
    };
    // Lines that pass exactly halfway between two cells, in all eight
    // directions: cut short along themselves, each tie must fall where GDI
    // puts it. The ends lie whole steps of the direction from a point of the
    // line, so the far line is the same ideal line as the plain one.
    struct Tie {
        const char* name;
        int32_t dx, dy;
    };
    static constexpr Tie ties[] = {
        {"slope 1/2 rightward, ties", 2, 1},
        {"slope 1/2 leftward, ties", -2, -1},
        {"slope -1/2 rightward, ties", 2, -1},
        {"slope -1/2 leftward, ties", -2, 1},
        {"slope 2 downward, ties", 1, 2},
        {"slope 2 upward, ties", -1, -2},
        {"slope -2 upward, ties", 1, -2},
        {"slope -2 downward, ties", -1, 2},
    };
    for (const Tie& tie : ties) {
        const auto along = [tie](int32_t from, int32_t to) {
            return [tie, from, to](COLORREF c) {
                DrawLine(160 + from * tie.dx, 200 + from * tie.dy, 160 + to * tie.dx, 200 + to * tie.dy, c);
            };
        };
        cases.push_back({tie.name, along(-P28 - 3, P28), along(-300, 300)});
    }
    for (const ExtremeCase& test : cases) {
        FillSurface(CELL_EMPTY);
        const DWORD start = GetTickCount();
        test.extreme(PaletteColor(CELL_WALL));
        const DWORD took = GetTickCount() - start;
        const CellSet got = CellsHolding(CELL_WALL);
        FillSurface(CELL_EMPTY);
        test.plain(PaletteColor(CELL_WALL));
        const CellSet want = CellsHolding(CELL_WALL);
        EXPECT_EQ(got, want) << test.name << ":" << Difference(got, want);
        std::printf("%-52s %4lu ms, %zu cells\n", test.name, static_cast<unsigned long>(took), got.size());
    }
}

// Far beyond the Surface, or too wide or too large for GDI to be handed as
// they are: each figure against its near counterpart drawn by plain GDI, the
// same line cut to a short one along itself, the same box with its far edges
// brought in, the same ellipse where GDI can still draw it.

// The wall cells after draw, started from empty cells.
CellSet Drawn(const std::function<void()>& draw)
{
    GdiFlush();
    std::memset(Surface, CELL_EMPTY, SURFACE_CELLS);
    draw();
    return CellsHolding(CELL_WALL);
}

// Plain GDI on the Surface's DC, with a wall pen of width pen (style bit 1)
// and a wall brush (bit 2), put back afterwards.
void Gdi(int style, int pen, const std::function<void(HDC)>& draw)
{
    const HPEN p = (style & DRAW_OUTLINE) != 0 ? CreatePen(PS_SOLID, pen, PaletteColor(CELL_WALL)) : nullptr;
    const HBRUSH b = (style & DRAW_FILL) != 0 ? CreateSolidBrush(PaletteColor(CELL_WALL)) : nullptr;
    const HGDIOBJ oldPen = p != nullptr ? SelectObject(SurfaceDC, p) : nullptr;
    const HGDIOBJ oldBrush = b != nullptr ? SelectObject(SurfaceDC, b) : nullptr;
    draw(SurfaceDC);
    if (b != nullptr) {
        SelectObject(SurfaceDC, oldBrush);
        DeleteObject(b);
    }
    if (p != nullptr) {
        SelectObject(SurfaceDC, oldPen);
        DeleteObject(p);
    }
}

// A line through (cx, cy) with the step (sx, sy), from step `from` to step
// `to`, drawn with pen; its near counterpart runs over the steps that lie
// within half the pen and 800 cells of (cx, cy), far enough that no end cap
// of the cut shows.
struct LineCase {
    const char* name;
    int64_t cx, cy, sx, sy, from, to;
    int32_t pen;
};

TEST_F(Primitives, LinesCutAlongThemselves)
{
    constexpr int64_t P23 = 1 << 23, P28 = 1 << 28, P29 = 1 << 29;
    const LineCase cases[] = {
        {"pen 3 diagonal at +-2^23", 0, 0, 1, 1, -P23, P23, 3},
        {"pen 3 at 1:3 at +-2^25", 0, 0, 3, 1, -(1 << 25) / 3, (1 << 25) / 3, 3},
        {"pen 2 at 7:-1 beyond 2^30", 168, 201, 7, -1, -P28, P28, 2},
        {"pen 16 at 13:-17 across the range", 100, 300, 13, -17, -126000000, 126000000, 16},
        {"pen 255, its edge across", 213, 291, 2, -1, -P29, P29, 255},
        {"pen 1000 at 8000:1, its edge across", 168, 601, 8000, 1, -(1 << 17), 1 << 17, 1000},
        {"pen 4096 at 1:30, its edge across", 2168, 201, 1, 30, -(1 << 26), 1 << 26, 4096},
        {"pen 16384 at 3:4, its edge across", 168 + 4 * 1620, 201 - 3 * 1620, 3, 4, -P28, P28, 16384},
        {"pen 40 from inside the Surface", 100, 100, 5, 2, 0, P28, 40},
        {"pen 2 from far, ending inside", 200, 300, -3, 7, -(1 << 27), 0, 2},
        {"pen 100, its round end over a corner", -30, -30, -1, -2, 0, P29, 100},
        {"pen 100 passing a corner within reach", -32, -32, 1, -1, -P29, P29, 100},
        {"pen 100 passing a corner out of reach", -40, -40, 1, -1, -P29, P29, 100},
        {"one cell, ties, beyond 2^27", 160, 200, 2, 1, -P28, P28, 0},
        {"one cell, steep, across the range", 7, 1, 1, 4, 1 - P29, P29 - 1, 1},
    };
    for (const LineCase& c : cases) {
        const int64_t reach =
            static_cast<int64_t>(std::ceil((c.pen / 2.0 + 800) / std::hypot(double(c.sx), double(c.sy))));
        const int64_t a = std::max(c.from, -reach), b = std::min(c.to, reach);
        const CellSet want = Drawn([&] {
            Gdi(DRAW_OUTLINE, c.pen, [&](HDC dc) {
                MoveToEx(dc, static_cast<int>(c.cx + a * c.sx), static_cast<int>(c.cy + a * c.sy), nullptr);
                LineTo(dc, static_cast<int>(c.cx + b * c.sx), static_cast<int>(c.cy + b * c.sy));
            });
        });
        const CellSet got = Drawn([&] {
            SetPenWidth(c.pen);
            DrawLine(static_cast<int32_t>(c.cx + c.from * c.sx), static_cast<int32_t>(c.cy + c.from * c.sy),
                static_cast<int32_t>(c.cx + c.to * c.sx), static_cast<int32_t>(c.cy + c.to * c.sy),
                PaletteColor(CELL_WALL));
        });
        EXPECT_EQ(got, want) << c.name << ":" << Difference(got, want);
        const bool none = std::string(c.name).find("out of reach") != std::string::npos;
        EXPECT_EQ(want.size() == 0, none) << c.name << ": the near line sets " << want.size() << " cells";
    }
}

// A box with its far edges: the near box has them just 100 cells beyond the
// pen's reach.
struct BoxCase {
    const char* name;
    int32_t left, top, right, bottom, style, pen;
    int32_t nearLeft, nearTop, nearRight, nearBottom;
};

TEST_F(Primitives, BoxesWithTheirFarEdgesBroughtIn)
{
    constexpr int32_t MIN = INT32_MIN, MAX = INT32_MAX, P30 = 1 << 30;
    const BoxCase cases[] = {
        {"ring as wide as the range", MIN, 10, MAX, 20, DRAW_OUTLINE, 3, -110, 10, 446, 20},
        {"pen 1000 ring far outside", -(1 << 28), 50, 100, 1 << 28, DRAW_OUTLINE, 1000, -700, 50, 100, 1100},
        {"pen 16384 ring, its side across", -P30, -P30, 8300, P30, DRAW_OUTLINE, 16384, -8400, -8400, 8300,
            8900},
        {"pen 16384 ring holding the Surface", -9000, -9000, 9336, 9402, DRAW_OUTLINE, 16384, -9000, -9000,
            9336, 9402},
        {"pen 40000 ring, its side across", -P30, -P30, 20110, P30, DRAW_OUTLINE, 40000, -20200, -20200,
            20110, 20700},
        {"pen 40000 ring round a corner, filled", 14300, 14300, P30, P30, DRAW_OUTLINE | DRAW_FILL, 40000,
            14300, 14300, 34800, 34800},
        {"pen 300 ring just outside all round", -100, -100, 436, 502, DRAW_OUTLINE, 300, -100, -100, 436,
            502},
        {"fill alone as wide as the range", MIN, 100, MAX, 102, DRAW_FILL, 0, -100, 100, 500, 102},
    };
    for (const BoxCase& c : cases) {
        const CellSet want = Drawn([&] {
            Gdi(c.style, c.pen,
                [&](HDC dc) { Rectangle(dc, c.nearLeft, c.nearTop, c.nearRight, c.nearBottom); });
        });
        const CellSet got = Drawn([&] {
            SetPenWidth(c.pen);
            DrawBox(c.left, c.top, c.right, c.bottom, c.style, PaletteColor(CELL_WALL));
        });
        EXPECT_EQ(got, want) << c.name << ":" << Difference(got, want);
    }
}

// Ellipses too large for the primitives to hand GDI, yet small enough that
// GDI still draws them (slowly), and ellipses whose cells are decided without
// GDI: each against GDI's own Ellipse of the same box.
struct EllipseCase {
    const char* name;
    int32_t left, top, right, bottom, style, pen;
};

TEST_F(Primitives, EllipsesAsGdiDrawsThem)
{
    const EllipseCase cases[] = {
        {"circle 2^16 across, its left edge across", 100, 201 - 32768, 100 + 65536, 201 + 32768, DRAW_OUTLINE,
            0},
        {"the same circle's inside", 100, 201 - 32768, 100 + 65536, 201 + 32768, DRAW_FILL, 0},
        {"the same, outline and inside", 100, 201 - 32768, 100 + 65536, 201 + 32768, DRAW_OUTLINE | DRAW_FILL,
            1},
        {"131072 x 65536, its top across", 178, -32561, 178 + 131072, -32561 + 65536, DRAW_OUTLINE, 0},
        {"60000 x 3000, round its tip", 119, -1329, 60119, 1671, DRAW_OUTLINE | DRAW_FILL, 0},
        {"65536 x 20 across the Surface", -32623, 104, 32913, 124, DRAW_OUTLINE, 1},
        {"two rows, wider than 2^15, filled", -40000, 195, 40000, 197, DRAW_FILL, 0},
        {"one row, wider than 2^15, filled", -40000, 195, 40000, 196, DRAW_FILL, 0},
        {"two columns, taller than 2^15", 100, -20000, 102, 20000, DRAW_OUTLINE, 3},
        {"outline round the Surface", -9000, -9000, 9336, 9402, DRAW_OUTLINE, 0},
        {"pen 256 outline round the Surface", -9000, -9000, 9336, 9402, DRAW_OUTLINE, 256},
        {"pen 256 across the Surface", -20000, -10000, 150, 10000, DRAW_OUTLINE, 256},
        {"inside over the Surface", -30000, -30000, 30336, 30402, DRAW_FILL, 0},
        {"pen 100 round the Surface, its path just above it", 168 - 10000, -10, 168 + 10000, 19990,
            DRAW_OUTLINE, 100},
        {"pen 100 above the Surface, reaching in", 168 - 10000, -20020, 168 + 10000, -20, DRAW_OUTLINE, 100},
        {"pen 256 round the middle, its hollow in view", -32, 1, 368, 401, DRAW_OUTLINE, 256},
    };
    for (const EllipseCase& c : cases) {
        const CellSet want = Drawn(
            [&] { Gdi(c.style, c.pen, [&](HDC dc) { Ellipse(dc, c.left, c.top, c.right, c.bottom); }); });
        const CellSet got = Drawn([&] {
            SetPenWidth(c.pen);
            DrawEllipse(c.left, c.top, c.right, c.bottom, c.style, PaletteColor(CELL_WALL));
        });
        EXPECT_EQ(got, want) << c.name << ":" << Difference(got, want);
    }
}

// Pens wider than GDI is handed: a wide stroke along an axis is the band GDI
// itself draws, its round ends GDI's own, and a slanted one lies within a
// cell of GDI's near stroke.
TEST_F(Primitives, PensTooWideForGdi)
{
    const struct {
        const char* name;
        int32_t x1, y1, x2, y2, pen;
    } axisLines[] = {
        {"pen 20000 along a row, its edge across", -1000000, 10100, 1000000, 10100, 20000},
        {"pen 20000 along a row, its round end across", -1000000, 10100, 150, 10100, 20000},
        {"pen 65536 down a column, its edge across", -32550, -1000000, -32550, 1000000, 65536},
        {"pen 65537 along a row, its edge across", 1000000, -32668, -1000000, -32668, 65537},
    };
    for (const auto& c : axisLines) {
        const CellSet want = Drawn([&] {
            Gdi(DRAW_OUTLINE, c.pen, [&](HDC dc) {
                MoveToEx(dc, std::clamp(c.x1, -100000, 100000), std::clamp(c.y1, -100000, 100000), nullptr);
                LineTo(dc, std::clamp(c.x2, -100000, 100000), std::clamp(c.y2, -100000, 100000));
            });
        });
        const CellSet got = Drawn([&] {
            SetPenWidth(c.pen);
            DrawLine(c.x1, c.y1, c.x2, c.y2, PaletteColor(CELL_WALL));
        });
        EXPECT_EQ(got, want) << c.name << ":" << Difference(got, want);
        EXPECT_GT(want.size(), 0u) << c.name;
        EXPECT_LT(want.size(), static_cast<size_t>(SURFACE_CELLS)) << c.name;
    }
    // Slanted, pen 30000 at 3:4: GDI still draws the near line, its stroke's
    // cells along the edge a cell this side or that of the ideal one.
    const int32_t cx = 168 + 4 * 2980, cy = 201 - 3 * 2980, k = 3500;
    const CellSet want = Drawn([&] {
        Gdi(DRAW_OUTLINE, 30000, [&](HDC dc) {
            MoveToEx(dc, cx - 3 * k, cy - 4 * k, nullptr);
            LineTo(dc, cx + 3 * k, cy + 4 * k);
        });
    });
    const CellSet got = Drawn([&] {
        SetPenWidth(30000);
        DrawLine(cx - 3 * (1 << 28), cy - 4 * (1 << 28), cx + 3 * (1 << 28), cy + 4 * (1 << 28),
            PaletteColor(CELL_WALL));
    });
    ASSERT_GT(want.size(), 10000u);
    ASSERT_LT(want.size(), static_cast<size_t>(SURFACE_CELLS));
    for (const CellSet& one : {got, want})
        for (const auto& [x, y] : one) {
            const double across =
                ((x - cx) * 4.0 - (y - cy) * 3.0) / 5; // from the line, positive to its right
            if (!got.contains({x, y}) || !want.contains({x, y})) {
                EXPECT_NEAR(std::fabs(across), 15000, 1.5) << "a cell away from the edge: " << x << "," << y;
            }
        }
    // The whole Surface lies within half the pen of these.
    for (const auto& [x1, y1, x2, y2] :
        {std::array{-40000, 195, 40000, 205}, std::array{-65536, -65536, 65536, 65536}})
        EXPECT_EQ(Drawn([&] {
            SetPenWidth(32768);
            DrawLine(x1, y1, x2, y2, PaletteColor(CELL_WALL));
        }).size(),
            static_cast<size_t>(SURFACE_CELLS))
            << x1 << "," << y1;
}

} // namespace
