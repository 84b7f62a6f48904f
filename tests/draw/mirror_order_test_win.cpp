// Which device context each mirrored operation draws on first. Two DIB
// sections over one block of shared memory stand in for the Surface and the
// window: the same colour lands as a different index in each (their colour
// tables differ), so the cells left behind tell which DC drew last.
#include <array>
#include <cstdint>
#include <gtest/gtest.h>

#include "draw/primitives_win.h"
#include "draw/text_win.h"
#include "sim/world.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

// Where each DC's colour table holds the colours the tests draw with.
constexpr uint8_t SURFACE_BASE = 0;
constexpr uint8_t WINDOW_BASE = 10;
constexpr uint8_t WHITE_OFFSET = 4; // after the four application colours

struct Header {
    BITMAPINFOHEADER header;
    std::array<RGBQUAD, 256> colours;
};

Header SharedHeader(uint8_t base)
{
    Header h = {};
    h.header.biSize = sizeof(BITMAPINFOHEADER);
    h.header.biWidth = SURFACE_WIDTH;
    h.header.biHeight = -SURFACE_HEIGHT;
    h.header.biPlanes = 1;
    h.header.biBitCount = 8;
    h.header.biCompression = BI_RGB;
    // Far from every colour drawn, so that none of them maps here.
    h.colours.fill({128, 0, 128, 0});
    for (int i = 0; i < 4; ++i)
        h.colours[base + i] = ColorTable[i];
    h.colours[base + WHITE_OFFSET] = {255, 255, 255, 0};
    return h;
}

class MirrorOrder : public testing::Test {
protected:
    void SetUp() override
    {
        OpenTestHost();
        UseAppPalette();
        saved = {SurfaceDC, WindowDC, Surface};
        section =
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SURFACE_CELLS, nullptr);
        ASSERT_NE(section, nullptr);
        SurfaceDC = Open(SURFACE_BASE, surfaceBitmap, surfaceCells);
        WindowDC = Open(WINDOW_BASE, windowBitmap, windowCells);
        ASSERT_NE(surfaceCells, windowCells);
        Surface = surfaceCells;
        ClientWidth = SURFACE_WIDTH;
        ClientHeight = SURFACE_HEIGHT;
        ClearBottom = SURFACE_HEIGHT + 4;
        SetPenWidth(0);
        SetMirrorToWindow(1);
    }
    void TearDown() override
    {
        SetMirrorToWindow(0);
        DeleteTextFont();
        for (HDC dc : {SurfaceDC, WindowDC})
            DeleteDC(dc);
        DeleteObject(surfaceBitmap);
        DeleteObject(windowBitmap);
        CloseHandle(section);
        SurfaceDC = saved.surfaceDC;
        WindowDC = saved.windowDC;
        Surface = saved.surface;
    }

    HDC Open(uint8_t base, HBITMAP& bitmap, uint8_t*& cells)
    {
        const Header header = SharedHeader(base);
        void* bits = nullptr;
        bitmap = CreateDIBSection(
            nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, section, 0);
        cells = static_cast<uint8_t*>(bits);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        return dc;
    }

    // The cell, read after both DCs have drawn into the shared memory.
    uint8_t Cell(int x, int y)
    {
        GdiFlush();
        EXPECT_EQ(surfaceCells[CellIndex(x, y)], windowCells[CellIndex(x, y)]) << "one memory, two views";
        return surfaceCells[CellIndex(x, y)];
    }

    struct {
        HDC surfaceDC;
        HDC windowDC;
        uint8_t* surface;
    } saved = {};
    HANDLE section = nullptr;
    HBITMAP surfaceBitmap = nullptr;
    HBITMAP windowBitmap = nullptr;
    uint8_t* surfaceCells = nullptr;
    uint8_t* windowCells = nullptr;
};

TEST_F(MirrorOrder, TheTwoViewsMapTheSameColourToDifferentIndices)
{
    SetMirrorToWindow(0);
    DrawPixel(5, 5, PaletteColor(CELL_WALL));
    EXPECT_EQ(Cell(5, 5), SURFACE_BASE + CELL_WALL);
    SetPixel(WindowDC, 6, 5, PaletteColor(CELL_WALL));
    EXPECT_EQ(Cell(6, 5), WINDOW_BASE + CELL_WALL);
}

// The primitives draw on the window first, so the Surface's index is left.
TEST_F(MirrorOrder, PrimitivesDrawTheWindowFirst)
{
    const COLORREF wall = PaletteColor(CELL_WALL);
    DrawPixel(5, 5, wall);
    EXPECT_EQ(Cell(5, 5), SURFACE_BASE + CELL_WALL);
    DrawLine(10, 20, 100, 20, wall);
    EXPECT_EQ(Cell(50, 20), SURFACE_BASE + CELL_WALL);
    DrawBox(10, 30, 40, 60, DRAW_OUTLINE | DRAW_FILL, PaletteColor(CELL_GRAIN));
    EXPECT_EQ(Cell(10, 30), SURFACE_BASE + CELL_GRAIN);
    EXPECT_EQ(Cell(25, 45), SURFACE_BASE + CELL_GRAIN);
    DrawEllipse(100, 100, 160, 140, DRAW_FILL, PaletteColor(CELL_GRAIN_DARK));
    EXPECT_EQ(Cell(130, 120), SURFACE_BASE + CELL_GRAIN_DARK);
    SetPenWidth(3); // a wide outline, stroked a step at a time under Wine
    DrawEllipse(170, 100, 230, 140, DRAW_OUTLINE, PaletteColor(CELL_GRAIN));
    EXPECT_EQ(Cell(170, 120), SURFACE_BASE + CELL_GRAIN);
}

// Text too: the Surface's white background is what stays.
TEST_F(MirrorOrder, TextDrawsTheWindowFirst)
{
    EXPECT_NE(DrawString(20, 200, 24, "Korvel"), 0);
    EXPECT_EQ(Cell(20, 200), SURFACE_BASE + WHITE_OFFSET);
}

// Clearing paints the Surface first, so the window's white is what stays.
TEST_F(MirrorOrder, ClearingPaintsTheSurfaceFirst)
{
    ClearSurface();
    EXPECT_EQ(Cell(0, 0), WINDOW_BASE + WHITE_OFFSET);
    EXPECT_EQ(Cell(335, 401), WINDOW_BASE + WHITE_OFFSET);
}

} // namespace
