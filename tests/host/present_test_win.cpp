// The copies to the window on the real window and WinG Surface, read back
// pixel for pixel: a frame sends only the cells that changed, and whatever
// may leave the window showing something else makes the next copy whole, so
// that after every copy the window shows the Surface.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "draw/window_view_win.h"
#include "host/display_scale.h"
#include "host/display_scale_win.h"
#include "host/frame.h"
#include "host/window_win.h"
#include "sim/world.h"
#include "support/korvel_window_win.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"
#include "wing/picture_changes.h"
#include "wing/wing_win.h"

namespace {

// A grey that the palette does not have: where it stays, nothing was sent.
constexpr uint32_t MARK = 0x808080;

// A 32-bit picture of width x height pixels to copy a DC into.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ kept = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

Picture MakePicture(int width, int height)
{
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    Picture picture;
    picture.dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    picture.bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    picture.kept = SelectObject(picture.dc, picture.bitmap);
    picture.pixels = static_cast<uint32_t*>(bits);
    picture.width = width;
    picture.height = height;
    return picture;
}

void FreePicture(Picture& picture)
{
    SelectObject(picture.dc, picture.kept);
    DeleteDC(picture.dc);
    DeleteObject(picture.bitmap);
}

void Fill(HDC dc, const RECT& area)
{
    const HBRUSH grey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    FillRect(dc, &area, grey);
    DeleteObject(grey);
    GdiFlush();
}

constexpr RECT CLIENT = {0, 0, SURFACE_WIDTH, SURFACE_HEIGHT};

// Where a picture of the window differs from the Surface magnified factor
// times: the first few places and their number.
std::string Differences(const Picture& shown, int factor = 1)
{
    GdiFlush();
    RGBQUAD table[4] = {};
    GetDIBColorTable(SurfaceDC, 0, 4, table);
    std::string found;
    int count = 0;
    for (int y = 0; y < SURFACE_HEIGHT * factor; ++y)
        for (int x = 0; x < SURFACE_WIDTH * factor; ++x) {
            const RGBQUAD c = table[Surface[CellIndex(x / factor, y / factor)] & 3];
            const uint32_t wanted = static_cast<uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
            const uint32_t got = shown.pixels[y * shown.width + x] & 0xFFFFFF;
            if (got != wanted && count++ < 4)
                found += " pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got);
        }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ:" + found;
}

// The client area as the window shows it now.
const Picture& ReadWindow()
{
    static Picture shown = MakePicture(SURFACE_WIDTH, SURFACE_HEIGHT);
    GdiFlush();
    BitBlt(shown.dc, 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, WindowDC, 0, 0, SRCCOPY);
    GdiFlush();
    return shown;
}

// Pixels of the window that still show the mark.
int Marked(const Picture& shown)
{
    int marked = 0;
    for (int i = 0; i < SURFACE_CELLS; ++i)
        marked += (shown.pixels[i] & 0xFFFFFF) == MARK;
    return marked;
}

// Cells changed at random, as a frame of grains changes them.
void ChangeCells(std::mt19937& random, int count)
{
    GdiFlush();
    for (int i = 0; i < count; ++i) {
        const uint32_t cell = random() % SURFACE_CELLS;
        Surface[cell] = static_cast<uint8_t>((Surface[cell] + 1 + random() % 3) % 4);
    }
}

// Frames of a few thousand changes anywhere, as the grains make them, each
// sent by copy: after each, the picture that shown() reads shows the Surface
// magnified factor times.
template <typename Copy, typename Shown> void ExpectTrueOverFrames(Copy copy, Shown shown, int factor)
{
    WinGSendWholeNext();
    copy();
    std::mt19937 random(static_cast<uint32_t>(factor));
    for (int frame = 0; frame < 8; ++frame) {
        ChangeCells(random, 3000);
        copy();
        ASSERT_EQ(Differences(shown(), factor), "") << "frame " << frame;
    }
}

class PresentTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenKorvelWindow();
        UseAppPalette();
        ShowTestWindow();
        // The window is made at its size, so no size message has come yet.
        RECT client = {};
        GetClientRect(MainWindow, &client);
        SendMessageA(MainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    void SetUp() override
    {
        ASSERT_EQ(ClientWidth, SURFACE_WIDTH);
        ASSERT_EQ(ClientHeight, SURFACE_HEIGHT);
        std::mt19937 random(1);
        ChangeCells(random, SURFACE_CELLS);
        // No paint still due from showing the window: each test paints only
        // what it invalidates.
        UpdateWindow(MainWindow);
        WinGSendWholeNext();
        Present();
        ASSERT_EQ(Differences(ReadWindow()), "");
    }
};

TEST_F(PresentTest, AFrameSendsTheChangedCellsAndNothingElse)
{
    Fill(WindowDC, CLIENT);
    Present();
    EXPECT_EQ(Marked(ReadWindow()), SURFACE_CELLS) << "an unchanged Surface sends nothing";

    Surface[CellIndex(100, 200)] ^= 1;
    Present();
    const Picture& shown = ReadWindow();
    EXPECT_NE(shown.pixels[200 * SURFACE_WIDTH + 100] & 0xFFFFFF, MARK) << "the changed cell was not sent";
    EXPECT_GE(Marked(shown), SURFACE_CELLS - CHANGE_TILE * CHANGE_TILE)
        << "more than the changed cell's tile";

    ExpectTrueOverFrames(Present, ReadWindow, 1);
}

// Each of these may leave the window showing something other than the last
// copy: the mark stands for whatever it then shows, and the next frame must
// send the whole picture.
TEST_F(PresentTest, AfterAnythingThatMayChangeWhatTheWindowShowsTheNextCopyIsWhole)
{
    struct Case {
        const char* what;
        void (*happen)();
    };
    const Case cases[] = {
        {"a size message", [] { SendMessageA(MainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(336, 402)); }},
        {"minimized and restored",
            [] {
                ShowWindow(MainWindow, SW_MINIMIZE);
                Present();
                ShowWindow(MainWindow, SW_SHOWNOACTIVATE);
            }},
        {"the palette realized on activation", [] { SendMessageA(MainWindow, WM_QUERYNEWPALETTE, 0, 0); }},
        {"another window's palette",
            [] {
                SendMessageA(MainWindow, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()), 0);
            }},
        {"a palette change realized after the pump",
            [] {
                SendMessageA(MainWindow, WM_PALETTEISCHANGING, 0, 0);
                RealizePendingPalette();
            }},
        {"a new display mode", [] { SendMessageA(MainWindow, WM_DISPLAYCHANGE, 8, MAKELPARAM(1280, 1024)); }},
        {"new colours in the Surface's table",
            [] {
                BeginPalette();
                for (const COLORREF colour : {0x404040, 0xFF0000, 0x0000FF, 0xFFFFFF})
                    AddPaletteColor(colour);
                EndPalette();
            }},
    };
    for (const Case& c : cases) {
        Present();
        c.happen();
        Fill(WindowDC, CLIENT);
        Present();
        EXPECT_EQ(Differences(ReadWindow()), "") << c.what;
        WinGSendWholeNext();
        Present();
    }
    BuildPalette();
}

// A paint copies the whole picture into its update region, and the frame
// after it sends the whole picture too: outside that region the window still
// shows an older one.
TEST_F(PresentTest, APaintCopiesAllOfItsRegionAndTheNextFrameTheRest)
{
    // Cells change above the region only: what the paint must send there is
    // the picture, not what changed.
    constexpr RECT uncovered = {200, 300, 260, 360};
    for (int x = 10; x < 300; x += 7)
        Surface[CellIndex(x, 50)] ^= 1;
    Fill(WindowDC, uncovered);
    InvalidateRect(MainWindow, &uncovered, FALSE);
    UpdateWindow(MainWindow);
    const Picture& shown = ReadWindow();
    int wrong = 0;
    for (int y = uncovered.top; y < uncovered.bottom; ++y)
        for (int x = uncovered.left; x < uncovered.right; ++x)
            wrong += (shown.pixels[y * SURFACE_WIDTH + x] & 0xFFFFFF) == MARK;
    EXPECT_EQ(wrong, 0) << "the paint left part of its region unpainted";
    Present();
    EXPECT_EQ(Differences(ReadWindow()), "");
}

// The screensaver's magnified copy: the changed cells' squares, and with
// them the picture is whole again.
TEST_F(PresentTest, TheMagnifiedCopySendsTheChangedCellsSquares)
{
    constexpr int FACTOR = 2;
    Picture screen = MakePicture(SURFACE_WIDTH * FACTOR, SURFACE_HEIGHT * FACTOR);
    const auto magnify = [&] {
        WinGStretchBlt(
            screen.dc, 0, 0, screen.width, screen.height, SurfaceDC, 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT);
    };
    magnify();
    EXPECT_EQ(Differences(screen, FACTOR), "");
    const RECT all = {0, 0, screen.width, screen.height};
    Fill(screen.dc, all);
    Surface[CellIndex(7, 9)] ^= 1;
    magnify();
    GdiFlush();
    int sent = 0;
    for (int i = 0; i < screen.width * screen.height; ++i)
        sent += (screen.pixels[i] & 0xFFFFFF) != MARK;
    EXPECT_GE(sent, FACTOR * FACTOR) << "the changed cell's square";
    EXPECT_LE(sent, CHANGE_TILE * CHANGE_TILE * FACTOR * FACTOR);

    ExpectTrueOverFrames(
        magnify, [&]() -> const Picture& { return screen; }, FACTOR);
    FreePicture(screen);
}

// A move to a monitor of twice the scale, as the system tells it: the window
// takes the place suggested and the size of two pixels a cell, and shows each
// cell as a square, frames and paints alike; back at 100 % all is as before.
TEST_F(PresentTest, AtTwiceTheScaleEachCellIsASquareOfFourPixels)
{
    constexpr int FACTOR = 2;
    constexpr UINT DPI = 192;
    RECT suggested = {40, 30, 500, 400};
    SendMessageA(MainWindow, WM_DPICHANGED, MAKEWPARAM(DPI, DPI), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(DisplayScale, FACTOR);
    RECT client = {}, outer = {};
    GetClientRect(MainWindow, &client);
    GetWindowRect(MainWindow, &outer);
    EXPECT_EQ(client.right, SURFACE_WIDTH * FACTOR);
    EXPECT_EQ(client.bottom, SURFACE_HEIGHT * FACTOR);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_EQ(ClientWidth, SURFACE_WIDTH * FACTOR);

    Picture shown = MakePicture(SURFACE_WIDTH * FACTOR, SURFACE_HEIGHT * FACTOR);
    const auto read = [&]() -> const Picture& {
        GdiFlush();
        BitBlt(shown.dc, 0, 0, shown.width, shown.height, WindowDC, 0, 0, SRCCOPY);
        GdiFlush();
        return shown;
    };
    ExpectTrueOverFrames(Present, read, FACTOR);
    const RECT all = {0, 0, shown.width, shown.height};
    Fill(WindowDC, all);
    InvalidateRect(MainWindow, nullptr, FALSE);
    UpdateWindow(MainWindow);
    EXPECT_EQ(Differences(read(), FACTOR), "") << "the paint";
    FreePicture(shown);

    RECT back = {0, 0, 0, 0};
    SendMessageA(MainWindow, WM_DPICHANGED, MAKEWPARAM(BASE_DPI, BASE_DPI), reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(DisplayScale, 1);
    GetClientRect(MainWindow, &client);
    EXPECT_EQ(client.right, SURFACE_WIDTH);
    EXPECT_EQ(client.bottom, SURFACE_HEIGHT);
    ExpectTrueOverFrames(Present, ReadWindow, 1);

    // The size the system is told before a move is the one the window takes
    // at the DPI that this process's frames are drawn at, and twice the
    // cells' more, with a frame no smaller, at twice it.
    SIZE asked = {}, twice = {};
    EXPECT_TRUE(
        SendMessageA(MainWindow, WM_GETDPISCALEDSIZE_MESSAGE, BASE_DPI, reinterpret_cast<LPARAM>(&asked)));
    EXPECT_TRUE(SendMessageA(MainWindow, WM_GETDPISCALEDSIZE_MESSAGE, DPI, reinterpret_cast<LPARAM>(&twice)));
    GetWindowRect(MainWindow, &outer);
    EXPECT_EQ(asked.cx, outer.right - outer.left);
    EXPECT_EQ(asked.cy, outer.bottom - outer.top);
    EXPECT_GE(twice.cx - asked.cx, SURFACE_WIDTH);
    EXPECT_GE(twice.cy - asked.cy, SURFACE_HEIGHT);
}

} // namespace
