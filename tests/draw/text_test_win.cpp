// Text, clearing and the clipboard copy through real GDI, on the real WinG
// Surface and the test host's window.
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "draw/primitives_win.h"
#include "draw/text_win.h"
#include "draw/window_view_win.h"
#include "sim/world.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

// "Korvel" in full-width Latin letters, as Shift-JIS bytes.
constexpr char kShiftJisText[] = "\x82\x6a\x82\x8f\x82\x92\x82\x96\x82\x85\x82\x8c";

class Text : public testing::Test {
protected:
    void SetUp() override
    {
        OpenTestHost();
        ShowTestWindow();
        UseAppPalette();
        SetMirrorToWindow(0);
        ClientWidth = SURFACE_WIDTH;
        ClientHeight = SURFACE_HEIGHT;
        ClearBottom = 406;
        FillSurface(CELL_WALL);
    }
    void TearDown() override { SetMirrorToWindow(0); }

    static void FillSurface(uint8_t value)
    {
        GdiFlush();
        std::memset(Surface, value, SURFACE_CELLS);
    }
};

std::vector<uint8_t> SurfaceCopy()
{
    GdiFlush();
    return {Surface, Surface + SURFACE_CELLS};
}

int CellsNotHolding(uint8_t value)
{
    GdiFlush();
    int n = 0;
    for (int i = 0; i < SURFACE_CELLS; ++i)
        n += Surface[i] != value;
    return n;
}

TEST_F(Text, OneTextFontAtATimeHoweverManyCalls)
{
    SetTextHeight(16); // the first font may also bring the font cache's objects
    const DWORD objects = GdiObjectCount();
    HFONT previous = TextFont;
    for (int i = 0; i < 20; ++i) {
        DrawString(10, 10, 16, kShiftJisText);
        EXPECT_NE(TextFont, previous) << "every call makes a new font";
        EXPECT_EQ(GetObjectType(previous), 0u) << "and deletes the one before";
        EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_FONT), TextFont);
        EXPECT_EQ(GetCurrentObject(WindowDC, OBJ_FONT), TextFont);
        EXPECT_EQ(GdiObjectCount(), objects);
        previous = TextFont;
    }
    for (int height : {-40, 0, 12, 1000, -2147483647})
        SetTextHeight(height);
    EXPECT_EQ(GdiObjectCount(), objects);
}

TEST_F(Text, TheFontAsked)
{
    for (const int height : {-24, 24}) {
        SetTextHeight(height);
        LOGFONTW font = {};
        ASSERT_EQ(GetObjectW(TextFont, sizeof font, &font), static_cast<int>(sizeof font));
        EXPECT_EQ(font.lfHeight, height) << "passed through as given";
        EXPECT_EQ(font.lfWidth, 0);
        EXPECT_EQ(font.lfEscapement, 0);
        EXPECT_EQ(font.lfOrientation, 0);
        EXPECT_EQ(font.lfWeight, FW_THIN);
        EXPECT_EQ(font.lfItalic, 0);
        EXPECT_EQ(font.lfUnderline, 0);
        EXPECT_EQ(font.lfStrikeOut, 0);
        EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
        EXPECT_EQ(font.lfOutPrecision, OUT_DEFAULT_PRECIS);
        EXPECT_EQ(font.lfClipPrecision, CLIP_LH_ANGLES);
        EXPECT_EQ(font.lfQuality, DEFAULT_QUALITY);
        EXPECT_EQ(font.lfPitchAndFamily, FF_ROMAN);
        EXPECT_STREQ(font.lfFaceName, L"\uFF2D\uFF33 \u660E\u671D");
    }
}

TEST_F(Text, DrawStringPutsShiftJisTextIntoTheSurfaceOnly)
{
    PaintWindow(RGB(0, 0, 255));
    const std::vector<COLORREF> window = WindowPixels();
    EXPECT_NE(DrawString(20, 30, 24, kShiftJisText), 0);
    // Black on an opaque white background: the text's box is no longer wall.
    GdiFlush();
    EXPECT_GT(CellsNotHolding(CELL_WALL), 100);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < SURFACE_WIDTH; ++x)
            ASSERT_EQ(Surface[CellIndex(x, y)], CELL_WALL) << "above the top-left corner " << x << "," << y;
    EXPECT_EQ(WindowPixels(), window) << "mirroring off: the window is untouched";
}

TEST_F(Text, ShiftJisIsConvertedNotDrawnAsBytes)
{
    // Two full-width letters take the width of two characters, not of four
    // single-byte ones: measure what was drawn.
    SetTextHeight(20);
    SIZE wide = {};
    GetTextExtentPoint32W(SurfaceDC, L"\uFF2B\uFF4F", 2, &wide);
    FillSurface(CELL_WALL);
    DrawString(0, 0, 20, "\x82\x6a\x82\x8f");
    GdiFlush();
    int right = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < SURFACE_WIDTH; ++x)
            if (Surface[CellIndex(x, y)] != CELL_WALL && x > right)
                right = x;
    EXPECT_EQ(right + 1, wide.cx);
}

TEST_F(Text, MirroredTextReachesTheWindowToo)
{
    SetMirrorToWindow(1);
    PaintWindow(RGB(0, 0, 255));
    const std::vector<COLORREF> before = WindowPixels();
    DrawString(5, 5, 30, kShiftJisText);
    EXPECT_NE(WindowPixels(), before);
    EXPECT_GT(CellsNotHolding(CELL_WALL), 100);
}

TEST_F(Text, ClearingFollowsTheClientWidthAndAlwaysRows0To401)
{
    for (int width : {336, 200, 1}) {
        for (int height : {402, 0, 100}) {
            FillSurface(CELL_WALL);
            ClientWidth = width;
            ClientHeight = height;
            ClearSurface();
            GdiFlush();
            // White is none of the palette's indices: cleared cells are not wall.
            for (int y = 0; y < SURFACE_HEIGHT; ++y)
                for (int x = 0; x < SURFACE_WIDTH; ++x)
                    ASSERT_EQ(Surface[CellIndex(x, y)] != CELL_WALL, x < width)
                        << "width " << width << " height " << height << " cell " << x << "," << y;
        }
    }
    FillSurface(CELL_WALL);
    ClientWidth = 0;
    ClearSurface();
    EXPECT_EQ(CellsNotHolding(CELL_WALL), 0) << "a zero client width paints nothing";
    EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_PEN), GetStockObject(NULL_PEN));
    EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
}

TEST_F(Text, ClearingTheWindowOnlyWhileMirroring)
{
    PaintWindow(RGB(0, 0, 255));
    ClearSurface();
    EXPECT_EQ(GetPixel(WindowDC, 100, 100), RGB(0, 0, 255));
    SetMirrorToWindow(1);
    ClearSurface();
    EXPECT_EQ(GetPixel(WindowDC, 100, 100), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(WindowDC, 335, 401), RGB(255, 255, 255));
    for (HDC dc : {WindowDC, SurfaceDC}) {
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(NULL_PEN));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    }
}

TEST_F(Text, ClipboardHoldsOneBitmapOfTheSurface)
{
    // Text that another program left on the clipboard goes with the copy.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(text), "old", 4);
    GlobalUnlock(text);
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

    for (int i = 0; i < SURFACE_CELLS; ++i)
        Surface[i] = static_cast<uint8_t>(i % 4);
    const std::vector<uint8_t> cells = SurfaceCopy();
    const DWORD objects = GdiObjectCount();
    CopyToClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(SurfaceCopy(), cells);
    for (HDC dc : {WindowDC, SurfaceDC}) {
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(NULL_PEN));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    }
    EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_BITMAP), SurfaceBitmap);

    ASSERT_TRUE(OpenClipboard(MainWindow));
    EXPECT_EQ(CountClipboardFormats() > 0, true);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_PALETTE));
    HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info = {};
    ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 336);
    EXPECT_EQ(info.bmHeight, 402);
    EXPECT_EQ(info.bmBitsPixel, GetDeviceCaps(WindowDC, BITSPIXEL));
    // The copy shows the Surface's colours: a wall cell is green.
    HDC probe = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(probe, bitmap);
    EXPECT_EQ(GetPixel(probe, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(probe, 0, 0), RGB(0, 0, 0));
    SelectObject(probe, old);
    DeleteDC(probe);
    CloseClipboard();

    // A second copy replaces the first, which the clipboard then frees.
    CopyToClipboard();
    EXPECT_LE(GdiObjectCount(), objects + 1);
}

TEST_F(Text, ABitmapThatCannotBePlacedIsNotLeaked)
{
    CopyToClipboard();
    const DWORD objects = GdiObjectCount();
    // Another window holds the clipboard open, so the copy cannot open it.
    HWND other = CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(other));
    CopyToClipboard();
    EXPECT_EQ(GdiObjectCount(), objects);
    CloseClipboard();
    DestroyWindow(other);
}

TEST_F(Text, PutBackRestoresTheFontsHeldBeforeTheFirstCall)
{
    // This test runs in a process of its own order: make sure the fonts held
    // before are known by putting back whatever an earlier test left.
    PutBackTextFonts();
    HGDIOBJ windowFont = GetCurrentObject(WindowDC, OBJ_FONT);
    HGDIOBJ surfaceFont = GetCurrentObject(SurfaceDC, OBJ_FONT);
    for (int height : {10, 20, 10, -8})
        DrawString(0, 0, height, kShiftJisText);
    PutBackTextFonts();
    EXPECT_EQ(GetCurrentObject(WindowDC, OBJ_FONT), windowFont);
    EXPECT_EQ(GetCurrentObject(SurfaceDC, OBJ_FONT), surfaceFont);
    HFONT last = TextFont;
    DeleteTextFont();
    EXPECT_EQ(TextFont, nullptr);
    EXPECT_EQ(GetObjectType(last), 0u);
}

} // namespace
