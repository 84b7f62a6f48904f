// The palette builder, and the contract the whole world rests on: a figure
// drawn through real GDI into the WinG Surface with PaletteColor(i) stores
// the byte i.
#include <array>
#include <gtest/gtest.h>

#include "sim/world.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

constexpr std::array<COLORREF, 4> kAppColours = {0x000000, 0x00FF00, 0xFFFF00, 0xFFA000};

void BuildAppPalette()
{
    BeginPalette();
    for (COLORREF c : kAppColours)
        EXPECT_EQ(AddPaletteColor(c), 0);
    EXPECT_EQ(EndPalette(), 0);
}

class Palette : public testing::Test {
protected:
    void SetUp() override { OpenTestHost(); }
};

TEST_F(Palette, TheApplicationsFourColours)
{
    BeginPalette();
    for (COLORREF c : kAppColours)
        AddPaletteColor(c);
    ASSERT_NE(PaletteBuilder, nullptr);
    EXPECT_EQ(PaletteBuilder->palVersion, 0x300);
    constexpr std::array<PALETTEENTRY, 4> builder = {{{0, 0, 0, PC_NOCOLLAPSE}, {0, 255, 0, PC_NOCOLLAPSE},
        {0, 255, 255, PC_NOCOLLAPSE}, {0, 160, 255, PC_NOCOLLAPSE}}};
    for (int i = 0; i < 4; ++i) {
        const PALETTEENTRY& e = PaletteBuilder->palPalEntry[i];
        EXPECT_EQ(e.peRed, builder[i].peRed);
        EXPECT_EQ(e.peGreen, builder[i].peGreen);
        EXPECT_EQ(e.peBlue, builder[i].peBlue);
        EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE);
    }
    EXPECT_EQ(EndPalette(), 0);
    EXPECT_EQ(PaletteBuilder, nullptr);
    EXPECT_EQ(PaletteEntryCount, 4);
    EXPECT_NE(AppPalette, nullptr);

    constexpr std::array<RGBQUAD, 4> table = {
        {{0, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 0, 0}, {255, 160, 0, 0}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ColorTable[i].rgbBlue, table[i].rgbBlue);
        EXPECT_EQ(ColorTable[i].rgbGreen, table[i].rgbGreen);
        EXPECT_EQ(ColorTable[i].rgbRed, table[i].rgbRed);
        EXPECT_EQ(ColorTable[i].rgbReserved, 0);
    }
    EXPECT_EQ(PaletteColor(0), 0x02000000u);
    EXPECT_EQ(PaletteColor(1), 0x0200FF00u);
    EXPECT_EQ(PaletteColor(2), 0x02FFFF00u);
    EXPECT_EQ(PaletteColor(3), 0x02FFA000u);

    // The Surface's own colour table took the colours, index for index, and
    // the window's DC holds the palette.
    std::array<RGBQUAD, 4> surfaceTable = {};
    ASSERT_EQ(GetDIBColorTable(SurfaceDC, 0, 4, surfaceTable.data()), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(surfaceTable[i].rgbBlue, table[i].rgbBlue);
        EXPECT_EQ(surfaceTable[i].rgbGreen, table[i].rgbGreen);
        EXPECT_EQ(surfaceTable[i].rgbRed, table[i].rgbRed);
    }
    EXPECT_EQ(GetCurrentObject(WindowDC, OBJ_PAL), AppPalette);
}

TEST_F(Palette, FiguresDrawnWithPaletteColorStoreTheIndex)
{
    BuildAppPalette();
    for (int i : {1, 2, 3, 0, 2}) {
        // A filled rectangle, a one-cell line and a single pixel, each over
        // cells that hold something else.
        HBRUSH brush = CreateSolidBrush(PaletteColor(i));
        HPEN pen = CreatePen(PS_SOLID, 0, PaletteColor(i));
        HGDIOBJ oldBrush = SelectObject(SurfaceDC, brush);
        HGDIOBJ oldPen = SelectObject(SurfaceDC, pen);
        Rectangle(SurfaceDC, 20, 20, 60, 50);
        MoveToEx(SurfaceDC, 5, 100, nullptr);
        LineTo(SurfaceDC, 300, 180);
        SetPixel(SurfaceDC, 333, 400, PaletteColor(i));
        SelectObject(SurfaceDC, oldBrush);
        SelectObject(SurfaceDC, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
        GdiFlush();

        for (int y = 20; y < 50; ++y)
            for (int x = 20; x < 60; ++x)
                ASSERT_EQ(Surface[CellIndex(x, y)], i) << "rectangle " << x << "," << y;
        EXPECT_EQ(Surface[CellIndex(5, 100)], i);
        EXPECT_EQ(Surface[CellIndex(152, 140)], i);
        EXPECT_EQ(Surface[CellIndex(333, 400)], i);
    }
}

TEST_F(Palette, TopByteOfTheColourIsIgnored)
{
    BeginPalette();
    AddPaletteColor(0x7F123456);
    EndPalette();
    EXPECT_EQ(ColorTable[0].rgbRed, 0x56);
    EXPECT_EQ(ColorTable[0].rgbGreen, 0x34);
    EXPECT_EQ(ColorTable[0].rgbBlue, 0x12);
    EXPECT_EQ(ColorTable[0].rgbReserved, 0);
    EXPECT_EQ(PaletteColor(0), 0x02123456u);
}

TEST_F(Palette, Refusals)
{
    BuildAppPalette();
    EXPECT_EQ(EndPalette(), 1) << "a second EndPalette has no open build";
    EXPECT_EQ(AddPaletteColor(0x123456), 1) << "no build open";
    EXPECT_EQ(PaletteEntryCount, 4);

    BeginPalette();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(AddPaletteColor(RGB(i, 255 - i, i / 2)), 0);
    EXPECT_EQ(AddPaletteColor(0xABCDEF), 1) << "the 257th colour";
    EXPECT_EQ(PaletteEntryCount, 256);
    EXPECT_EQ(ColorTable[255].rgbRed, 255);
    EXPECT_EQ(EndPalette(), 0);
}

TEST_F(Palette, SecondBuildReusesTheColourTable)
{
    BuildAppPalette();
    RGBQUAD* table = ColorTable;
    HPALETTE first = AppPalette;
    BeginPalette();
    // The stock palette is back in both DCs and the old palette is gone.
    EXPECT_EQ(GetCurrentObject(WindowDC, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(PaletteEntryCount, 0);
    AddPaletteColor(0x0000FF);
    AddPaletteColor(0x00FFFF);
    EndPalette();
    EXPECT_EQ(ColorTable, table);
    EXPECT_EQ(PaletteEntryCount, 2);
    EXPECT_EQ(PaletteColor(0), 0x020000FFu);
    EXPECT_EQ(PaletteColor(1), 0x0200FFFFu);
    // Entries the second build did not reach keep the first build's colours.
    EXPECT_EQ(PaletteColor(2), 0x02FFFF00u);
    EXPECT_EQ(PaletteColor(3), 0x02FFA000u);
    BuildAppPalette();
}

} // namespace
