// The drawing primitives through real GDI into the real WinG Surface: which
// cells each figure covers, and the DC discipline around every call.
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "draw/palette.h"
#include "draw/primitives.h"
#include "draw/window_view_win.h"
#include "host/host_state.h"
#include "sim/world.h"
#include "support/test_host_win.h"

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
    // directions: drawn as runs, each tie must fall where GDI puts it. The ends
    // lie whole steps of the direction from a point of the line, so the far
    // line is the same ideal line as the plain one.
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

} // namespace
