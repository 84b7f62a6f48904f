// Figures far beyond the Surface, or too wide or too large for GDI to be
// handed as they are, drawn through the real primitives into the real WinG
// Surface, each compared cell for cell with its near counterpart drawn by
// plain GDI: the same line cut to a short one along itself, the same box with
// its far edges brought in, the same ellipse where GDI can still draw it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "draw/palette.h"
#include "draw/primitives.h"
#include "host/host_state.h"
#include "sim/world.h"
#include "support/test_host_win.h"

namespace {

using Cells = std::vector<uint8_t>;

class FarFigures : public testing::Test {
protected:
    void SetUp() override
    {
        OpenTestHost();
        UseAppPalette();
        SetMirrorToWindow(0);
        SetPenWidth(0);
    }
    void TearDown() override { SetPenWidth(0); }
};

// The Surface after draw, started from empty cells.
Cells Drawn(const std::function<void()>& draw)
{
    GdiFlush();
    std::memset(Surface, CELL_EMPTY, SURFACE_CELLS);
    draw();
    GdiFlush();
    return Cells(Surface, Surface + SURFACE_CELLS);
}

// How two drawings differ, readably.
std::string Difference(const Cells& got, const Cells& want)
{
    std::ostringstream out;
    int count = 0;
    for (int i = 0; i < SURFACE_CELLS; ++i)
        if (got[i] != want[i] && count++ < 8)
            out << (got[i] != 0 ? " extra(" : " missing(") << i % SURFACE_WIDTH << "," << i / SURFACE_WIDTH
                << ")";
    return count == 0 ? "" : std::to_string(count) + " cells differ:" + out.str();
}

size_t Count(const Cells& cells)
{
    size_t count = 0;
    for (uint8_t cell : cells)
        count += cell != CELL_EMPTY ? 1 : 0;
    return count;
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

TEST_F(FarFigures, LinesCutAlongThemselves)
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
        const Cells want = Drawn([&] {
            Gdi(DRAW_OUTLINE, c.pen, [&](HDC dc) {
                MoveToEx(dc, static_cast<int>(c.cx + a * c.sx), static_cast<int>(c.cy + a * c.sy), nullptr);
                LineTo(dc, static_cast<int>(c.cx + b * c.sx), static_cast<int>(c.cy + b * c.sy));
            });
        });
        const Cells got = Drawn([&] {
            SetPenWidth(c.pen);
            DrawLine(static_cast<int32_t>(c.cx + c.from * c.sx), static_cast<int32_t>(c.cy + c.from * c.sy),
                static_cast<int32_t>(c.cx + c.to * c.sx), static_cast<int32_t>(c.cy + c.to * c.sy),
                PaletteColor(CELL_WALL));
        });
        EXPECT_EQ(Difference(got, want), "") << c.name;
        const bool none = std::string(c.name).find("out of reach") != std::string::npos;
        EXPECT_EQ(Count(want) == 0, none) << c.name << ": the near line sets " << Count(want) << " cells";
    }
}

// A box with its far edges: the near box has them just 100 cells beyond the
// pen's reach.
struct BoxCase {
    const char* name;
    int32_t left, top, right, bottom, style, pen;
    int32_t nearLeft, nearTop, nearRight, nearBottom;
};

TEST_F(FarFigures, BoxesWithTheirFarEdgesBroughtIn)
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
        const Cells want = Drawn([&] {
            Gdi(c.style, c.pen,
                [&](HDC dc) { Rectangle(dc, c.nearLeft, c.nearTop, c.nearRight, c.nearBottom); });
        });
        const Cells got = Drawn([&] {
            SetPenWidth(c.pen);
            DrawBox(c.left, c.top, c.right, c.bottom, c.style, PaletteColor(CELL_WALL));
        });
        EXPECT_EQ(Difference(got, want), "") << c.name;
    }
}

// Ellipses too large for the primitives to hand GDI, yet small enough that
// GDI still draws them (slowly), and ellipses whose cells are decided without
// GDI: each against GDI's own Ellipse of the same box.
struct EllipseCase {
    const char* name;
    int32_t left, top, right, bottom, style, pen;
};

TEST_F(FarFigures, EllipsesAsGdiDrawsThem)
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
        const Cells want = Drawn(
            [&] { Gdi(c.style, c.pen, [&](HDC dc) { Ellipse(dc, c.left, c.top, c.right, c.bottom); }); });
        const Cells got = Drawn([&] {
            SetPenWidth(c.pen);
            DrawEllipse(c.left, c.top, c.right, c.bottom, c.style, PaletteColor(CELL_WALL));
        });
        EXPECT_EQ(Difference(got, want), "") << c.name;
    }
}

// Pens wider than GDI is handed: a wide stroke along an axis is the band GDI
// itself draws, its round ends GDI's own, and a slanted one lies within a
// cell of GDI's near stroke.
TEST_F(FarFigures, PensTooWideForGdi)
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
        const Cells want = Drawn([&] {
            Gdi(DRAW_OUTLINE, c.pen, [&](HDC dc) {
                MoveToEx(dc, std::clamp(c.x1, -100000, 100000), std::clamp(c.y1, -100000, 100000), nullptr);
                LineTo(dc, std::clamp(c.x2, -100000, 100000), std::clamp(c.y2, -100000, 100000));
            });
        });
        const Cells got = Drawn([&] {
            SetPenWidth(c.pen);
            DrawLine(c.x1, c.y1, c.x2, c.y2, PaletteColor(CELL_WALL));
        });
        EXPECT_EQ(Difference(got, want), "") << c.name;
        EXPECT_GT(Count(want), 0u) << c.name;
        EXPECT_LT(Count(want), static_cast<size_t>(SURFACE_CELLS)) << c.name;
    }
    // Slanted, pen 30000 at 3:4: GDI still draws the near line, its stroke's
    // cells along the edge a cell this side or that of the ideal one.
    const int32_t cx = 168 + 4 * 2980, cy = 201 - 3 * 2980, k = 3500;
    const Cells want = Drawn([&] {
        Gdi(DRAW_OUTLINE, 30000, [&](HDC dc) {
            MoveToEx(dc, cx - 3 * k, cy - 4 * k, nullptr);
            LineTo(dc, cx + 3 * k, cy + 4 * k);
        });
    });
    const Cells got = Drawn([&] {
        SetPenWidth(30000);
        DrawLine(cx - 3 * (1 << 28), cy - 4 * (1 << 28), cx + 3 * (1 << 28), cy + 4 * (1 << 28),
            PaletteColor(CELL_WALL));
    });
    ASSERT_GT(Count(want), 10000u);
    ASSERT_LT(Count(want), static_cast<size_t>(SURFACE_CELLS));
    for (int i = 0; i < SURFACE_CELLS; ++i) {
        const double x = i % SURFACE_WIDTH, y = i / SURFACE_WIDTH;
        const double across = ((x - cx) * 4 - (y - cy) * 3) / 5; // from the line, positive to its right
        if (got[i] != want[i]) {
            EXPECT_NEAR(std::fabs(across), 15000, 1.5) << "a cell away from the edge: " << x << "," << y;
        }
    }
    // The whole Surface lies within half the pen of these.
    for (const auto& [x1, y1, x2, y2] :
        {std::array{-40000, 195, 40000, 205}, std::array{-65536, -65536, 65536, 65536}})
        EXPECT_EQ(Count(Drawn([&] {
            SetPenWidth(32768);
            DrawLine(x1, y1, x2, y2, PaletteColor(CELL_WALL));
        })),
            static_cast<size_t>(SURFACE_CELLS))
            << x1 << "," << y1;
}

} // namespace
