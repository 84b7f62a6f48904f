// The drawing primitives through real GDI into the real WinG Surface: which
// cells each figure covers, and the DC discipline around every call.
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "draw/palette.h"
#include "draw/primitives.h"
#include "host/host_state.h"
#include "sim/world.h"
#include "support/test_host_win.h"

namespace {

using Cell = std::pair<int, int>;
using CellSet = std::set<Cell>;

constexpr std::array<COLORREF, 4> kAppColours = { 0x000000, 0x00FF00, 0xFFFF00, 0xFFA000 };

class Primitives : public testing::Test {
protected:
    void SetUp() override
    {
        OpenTestHost();
        if (PaletteEntryCount == 0) {
            BeginPalette();
            for (COLORREF c : kAppColours)
                AddPaletteColor(c);
            EndPalette();
        }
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
                cells.insert({ x, y });
    return cells;
}

CellSet Rect(int left, int top, int right, int bottom)
{
    CellSet cells;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            cells.insert({ x, y });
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

TEST_F(Primitives, LineAndBoxLandInTheSurface)
{
    DrawLine(0, 59, 312, 59, PaletteColor(1));
    EXPECT_EQ(CellsHolding(1), Rect(0, 59, 312, 60)) << Difference(CellsHolding(1), Rect(0, 59, 312, 60));
    FillSurface(CELL_EMPTY);
    DrawBox(0, 0, 336, 402, DRAW_OUTLINE, PaletteColor(1));
    EXPECT_EQ(CellsHolding(1), Ring(0, 0, 336, 402)) << Difference(CellsHolding(1), Ring(0, 0, 336, 402));
}

} // namespace
