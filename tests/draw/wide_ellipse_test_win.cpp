// Wide ellipse outlines, drawn a step at a time under Wine, against GDI's own
// Ellipse with the same pen in a second real WinG bitmap: every cell alike.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "draw/primitives_win.h"
#include "draw/window_view_win.h"
#include "sim/world.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"
#include "wing/wing_win.h"

namespace {

std::string Differences(const uint8_t* got, const uint8_t* want);

struct Header {
    BITMAPINFOHEADER header;
    std::array<RGBQUAD, 256> colours;
};

class WideEllipses : public testing::Test {
protected:
    void SetUp() override
    {
        OpenTestHost();
        UseAppPalette();
        SetMirrorToWindow(0);
        SetPenWidth(0);
        // A bitmap of the Surface's own format and colours for GDI's Ellipse.
        Header format = {};
        ASSERT_TRUE(WinGRecommendDIBFormat(reinterpret_cast<BITMAPINFO*>(&format)));
        format.header.biWidth = SURFACE_WIDTH;
        format.header.biHeight = -SURFACE_HEIGHT;
        dc = WinGCreateDC();
        void* bits = nullptr;
        bitmap = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&format), &bits);
        ASSERT_NE(bitmap, nullptr);
        cells = static_cast<uint8_t*>(bits);
        replaced = SelectObject(dc, bitmap);
        std::array<RGBQUAD, 256> colours = {};
        ASSERT_EQ(GetDIBColorTable(SurfaceDC, 0, 256, colours.data()), 256u);
        ASSERT_EQ(WinGSetDIBColorTable(dc, 0, 256, colours.data()), 256u);
    }
    void TearDown() override
    {
        SetPenWidth(0);
        SelectObject(dc, replaced);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }

    // GDI's Ellipse with a pen of width pen, and a brush when filled, in the
    // second bitmap over empty cells.
    void GdiEllipse(int l, int t, int r, int b, int style, int pen, COLORREF colour)
    {
        GdiFlush();
        std::memset(cells, CELL_EMPTY, SURFACE_CELLS);
        const HPEN p = CreatePen(PS_SOLID, pen, colour);
        const HBRUSH brush = CreateSolidBrush(colour);
        const HGDIOBJ oldPen = SelectObject(dc, p);
        const HGDIOBJ oldBrush =
            SelectObject(dc, (style & DRAW_FILL) != 0 ? brush : GetStockObject(NULL_BRUSH));
        Ellipse(dc, l, t, r, b);
        GdiFlush();
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(p);
    }

    // GDI's Ellipse in the second bitmap, then DrawEllipse into the Surface:
    // empty when they are alike, else where they differ. Wine's GDI now and
    // then draws a stray run of cells across a narrow tall ellipse's top row,
    // in its own wide Ellipse and in the fill of ours alike (seen with other
    // tests' Wine programs running beside, a few times in a minute for a
    // few milliseconds together): a case holds when one of ten tries, 20 ms
    // apart, is alike, while a difference of rule differs in every try.
    std::string DiffersFromGdi(int l, int t, int r, int b, int style, int pen, int gdiPen, COLORREF colour)
    {
        std::string found;
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (attempt > 0)
                Sleep(20);
            GdiEllipse(l, t, r, b, style, gdiPen, colour);
            GdiFlush();
            std::memset(Surface, CELL_EMPTY, SURFACE_CELLS);
            SetPenWidth(pen);
            DrawEllipse(l, t, r, b, style, colour);
            GdiFlush();
            if (std::memcmp(Surface, cells, SURFACE_CELLS) == 0)
                return {};
            found = Differences(Surface, cells);
        }
        return found;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    uint8_t* cells = nullptr;
};

// Where two pictures of the Surface's size differ, the first few cells.
std::string Differences(const uint8_t* got, const uint8_t* want)
{
    std::ostringstream out;
    int count = 0;
    for (int i = 0; i < SURFACE_CELLS; ++i)
        if (got[i] != want[i] && count++ < 12)
            out << " (" << i % SURFACE_WIDTH << "," << i / SURFACE_WIDTH << "): " << int(got[i]) << " not "
                << int(want[i]);
    out << " - " << count << " cells differ";
    return out.str();
}

struct Box {
    const char* name;
    int32_t left, top, right, bottom;
};

// Sizes odd and even both ways, thin and tall, partly off every edge, beyond
// the Surface with only the pen reaching in, reversed, and boxes two cells
// thin or less, which GDI draws as boxes.
constexpr Box BOXES[] = {
    {"the finding's", 10, 10, 320, 390},
    {"even by even", 100, 100, 140, 140},
    {"odd by odd", 50, 60, 91, 99},
    {"odd by even", 50, 60, 91, 100},
    {"even by odd", 50, 60, 90, 99},
    {"3 x 3", 100, 100, 103, 103},
    {"3 x 4", 100, 100, 103, 104},
    {"4 x 3", 100, 100, 104, 103},
    {"5 x 5", 200, 200, 205, 205},
    {"3 across, tall", 150, 20, 153, 380},
    {"flat, 4 high", 5, 300, 330, 304},
    {"corners reversed", 320, 390, 10, 10},
    {"off the top left", -40, -30, 200, 150},
    {"off the bottom right", 250, 330, 450, 500},
    {"beyond the bottom right corner", 300, 380, 500, 600},
    {"over every edge", -50, -50, 386, 452},
    {"just beyond the right edge", 337, 100, 400, 200},
    {"just beyond the bottom edge", 20, 403, 300, 460},
    {"3000 x 50 across", -1300, 180, 1700, 230},
    {"2 across", 100, 100, 102, 150},
    {"1 high", 100, 100, 150, 101},
    {"no width", 100, 100, 100, 150},
};

constexpr int32_t PENS[] = {2, 3, 4, 5, 8, 17, 40};

TEST_F(WideEllipses, EveryCellAsGdisEllipse)
{
    ASSERT_NE(StrokeWideEllipses, 0) << "under Wine the outlines are stroked";
    const COLORREF colours[] = {PaletteColor(CELL_WALL), PaletteColor(CELL_GRAIN)};
    int drawn = 0;
    for (const Box& box : BOXES)
        for (const int32_t pen : PENS)
            for (const int32_t style : {DRAW_OUTLINE, DRAW_OUTLINE | DRAW_FILL}) {
                const COLORREF colour = colours[drawn++ % 2];
                EXPECT_EQ(
                    DiffersFromGdi(box.left, box.top, box.right, box.bottom, style, pen, pen, colour), "")
                    << box.name << ", pen " << pen << ", style " << style;
            }
}

// The widest pen GDI is handed, a negative width, and style bits beyond the
// two, on figures the near table does not have.
TEST_F(WideEllipses, PensAtTheEndsOfTheRange)
{
    struct Case {
        const char* name;
        int32_t left, top, right, bottom, style, pen, gdiPen;
    };
    const Case cases[] = {
        {"pen 256 round the middle", -32, 1, 368, 401, DRAW_OUTLINE, 256, 256},
        {"pen 256, its hollow gone", 100, 100, 200, 180, DRAW_OUTLINE, 256, 256},
        {"pen 256 across the Surface", -20000, -10000, 150, 10000, DRAW_OUTLINE, 256, 256},
        {"pen 255, filled, off the left", -300, 40, 120, 380, DRAW_OUTLINE | DRAW_FILL, 255, 255},
        {"pen -3 as 3", 10, 10, 320, 390, DRAW_OUTLINE, -3, 3},
        {"style bits beyond the two", 30, 40, 301, 371, DRAW_OUTLINE | 4, 6, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiffersFromGdi(
                      c.left, c.top, c.right, c.bottom, c.style, c.pen, c.gdiPen, PaletteColor(CELL_WALL)),
            "")
            << c.name;
    }
}

// Random boxes over and around the Surface, of every size up to twice its
// own, with random pens, both styles.
TEST_F(WideEllipses, RandomBoxesAndPens)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> corner(-200, 500), size(-700, 700), pen(2, 64);
    for (int i = 0; i < 300; ++i) {
        const int32_t l = corner(random), t = corner(random), r = l + size(random), b = t + size(random);
        const int32_t width = pen(random), style = i % 3 == 0 ? DRAW_OUTLINE | DRAW_FILL : DRAW_OUTLINE;
        EXPECT_EQ(DiffersFromGdi(l, t, r, b, style, width, width, PaletteColor(CELL_WALL)), "")
            << l << "," << t << "," << r << "," << b << ", pen " << width << ", style " << style;
    }
}

// Mirrored, the window gets what GDI's Ellipse draws on it.
TEST_F(WideEllipses, TheWindowAsGdisEllipse)
{
    ShowTestWindow();
    const COLORREF blue = RGB(0, 0, 255), wall = PaletteColor(CELL_WALL);
    // The client area copied into a 32-bit bitmap.
    const auto capture = [] {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = SURFACE_WIDTH;
        info.bmiHeader.biHeight = -SURFACE_HEIGHT;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HDC copy = CreateCompatibleDC(WindowDC);
        const HBITMAP picture = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(copy, picture);
        BitBlt(copy, 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, WindowDC, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        std::vector<uint32_t> all(pixels, pixels + SURFACE_CELLS);
        SelectObject(copy, old);
        DeleteObject(picture);
        DeleteDC(copy);
        return all;
    };
    for (const Box& box : {BOXES[0], BOXES[2], BOXES[12], BOXES[13]}) {
        PaintWindow(blue);
        const HPEN pen = CreatePen(PS_SOLID, 5, wall);
        const HGDIOBJ old = SelectObject(WindowDC, pen);
        Ellipse(WindowDC, box.left, box.top, box.right, box.bottom);
        SelectObject(WindowDC, old);
        DeleteObject(pen);
        const std::vector<uint32_t> want = capture();
        PaintWindow(blue);
        SetMirrorToWindow(1);
        SetPenWidth(5);
        DrawEllipse(box.left, box.top, box.right, box.bottom, DRAW_OUTLINE, wall);
        SetMirrorToWindow(0);
        const std::vector<uint32_t> got = capture();
        size_t differ = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differ += got[i] != want[i] ? 1 : 0;
        EXPECT_EQ(differ, 0u) << box.name;
        EXPECT_NE(std::count(want.begin(), want.end(), want[0]), static_cast<std::ptrdiff_t>(want.size()))
            << box.name << ": the window shows the outline";
    }
}

} // namespace
