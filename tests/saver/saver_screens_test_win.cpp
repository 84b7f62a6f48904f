// The real full-screen saver window over desktops that the test display
// lacks: monitors left of and above the primary, of other sizes. This program
// links a lookup of its own in place of the saver's; the window, its place
// and what it paints are the real code's. The test display (1280 x 1024) is
// the primary of every desktop here, so what the window shows on it can be
// read back.
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/app.h"
#include "saver/saver.h"
#include "saver/saver_screens.h"
#include "saver/saver_win.h"
#include "sim/world.h"
#include "surface/surface_win.h"

namespace {

// The desktop that the lookup below reports.
SaverScreens Desktop = {};

} // namespace

SaverScreens FindSaverScreens()
{
    return Desktop;
}

namespace {

constexpr PixelRect PRIMARY = {0, 0, 1280, 1024};

struct DesktopCase {
    const char* name;
    PixelRect virtualScreen;
    PixelRect view; // in the window's client coordinates
};

const DesktopCase LEFT = {
    "a monitor on the left, a little higher", {-1920, -56, 3200, 1080}, {2224, 166, 672, 804}};
const DesktopCase ABOVE = {"a monitor above", {0, -1024, 1280, 2048}, {304, 1134, 672, 804}};
const DesktopCase LEFT_AND_ABOVE = {
    "one on the left, one above and further left", {-1920, -1080, 3200, 2280}, {2224, 1190, 672, 804}};
const DesktopCase RIGHT = {"a larger one on the right, lower", {0, 0, 5120, 2360}, {304, 110, 672, 804}};
// Only a narrow strip on the left, so that the Surface's place in the client
// area moves less than its width when the strip goes.
const DesktopCase NARROW_LEFT = {"a narrow monitor on the left", {-400, 0, 1680, 1024}, {704, 110, 672, 804}};

std::array<int32_t, 4> Corners(const RECT& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::array<int32_t, 4> Corners(const PixelRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

// A 32-bit picture of the window's client area as it shows it now.
struct Picture {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

Picture ReadClientArea()
{
    RECT client = {};
    GetClientRect(MainWindow, &client);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = client.right;
    format.bmiHeader.biHeight = -client.bottom;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ kept = SelectObject(dc, bitmap);
    GdiFlush();
    BitBlt(dc, 0, 0, client.right, client.bottom, WindowDC, 0, 0, SRCCOPY);
    GdiFlush();
    Picture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    const auto* first = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(first, first + static_cast<size_t>(client.right) * client.bottom);
    SelectObject(dc, kept);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return picture;
}

// Where the part of the client area that lies on the test display differs
// from the Surface magnified into view and black around it: the first few
// places and their number.
std::string Differences(const Picture& shown, const PixelRect& view)
{
    RGBQUAD table[4] = {};
    GetDIBColorTable(SurfaceDC, 0, 4, table);
    POINT origin = {0, 0};
    ClientToScreen(MainWindow, &origin);
    const int32_t factor = view.width / SURFACE_WIDTH;
    std::string found;
    int count = 0;
    for (int32_t sy = PRIMARY.y; sy < PRIMARY.y + PRIMARY.height; ++sy) {
        for (int32_t sx = PRIMARY.x; sx < PRIMARY.x + PRIMARY.width; ++sx) {
            const int32_t x = sx - origin.x;
            const int32_t y = sy - origin.y;
            if (x < 0 || y < 0 || x >= shown.width || y >= shown.height) {
                if (count++ < 4)
                    found += " screen pixel " + std::to_string(sx) + "," + std::to_string(sy) + " uncovered";
                continue;
            }
            uint32_t wanted = 0;
            if (x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height) {
                const RGBQUAD c = table[Surface[CellIndex((x - view.x) / factor, (y - view.y) / factor)] & 3];
                wanted = static_cast<uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
            }
            const uint32_t got = shown.pixels[static_cast<size_t>(y) * shown.width + x] & 0xFFFFFF;
            if (got != wanted && count++ < 4)
                found += " client pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                    std::to_string(got);
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ:" + found;
}

class SaverScreensTest : public testing::Test {
protected:
    static void SetUpTestSuite() { AppInstance = GetModuleHandleA(nullptr); }

    // The real full-screen window over desktop, shown as RunSaver shows it
    // but without taking the activation, whose loss would end it.
    static void Open(const DesktopCase& desktop)
    {
        Desktop = {desktop.virtualScreen, PRIMARY};
        MainWindow = CreateSaverWindow(nullptr);
        ASSERT_NE(MainWindow, nullptr);
        WindowDC = GetDC(MainWindow);
        if (Surface == nullptr) {
            ASSERT_EQ(CreateSurface(), 0);
            BuildPalette();
            // Every cell value in a pattern with a wall border, so that a
            // misplaced or misscaled copy differs at its edges and inside.
            for (int y = 0; y < SURFACE_HEIGHT; ++y)
                for (int x = 0; x < SURFACE_WIDTH; ++x)
                    Surface[CellIndex(x, y)] = static_cast<uint8_t>((x + 3 * y) % 4);
            for (int x = 0; x < SURFACE_WIDTH; ++x)
                Surface[CellIndex(x, 0)] = Surface[CellIndex(x, SURFACE_HEIGHT - 1)] = CELL_WALL;
            for (int y = 0; y < SURFACE_HEIGHT; ++y)
                Surface[CellIndex(0, y)] = Surface[CellIndex(SURFACE_WIDTH - 1, y)] = CELL_WALL;
        }
        ShowWindow(MainWindow, SW_SHOWNA);
        UpdateWindow(MainWindow);
    }

    void TearDown() override
    {
        DestroyWindow(MainWindow);
        MainWindow = nullptr;
        // What the host's WndProc posts as the window goes.
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    static void ExpectCovers(const DesktopCase& desktop)
    {
        RECT window = {};
        GetWindowRect(MainWindow, &window);
        EXPECT_EQ(Corners(window), Corners(desktop.virtualScreen)) << desktop.name;
        RECT client = {};
        GetClientRect(MainWindow, &client);
        EXPECT_EQ(
            Corners(client), (std::array{0, 0, desktop.virtualScreen.width, desktop.virtualScreen.height}))
            << desktop.name;
        EXPECT_EQ(Corners(SaverWindowView()), Corners(desktop.view)) << desktop.name;
        EXPECT_EQ(Differences(ReadClientArea(), desktop.view), "") << desktop.name;
    }
};

TEST_F(SaverScreensTest, TopmostPopupOverEveryMonitorTheSurfaceOnThePrimaryOnly)
{
    for (const DesktopCase& desktop : {LEFT, ABOVE, LEFT_AND_ABOVE, RIGHT}) {
        Open(desktop);
        EXPECT_TRUE(GetWindowLongA(MainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) << desktop.name;
        EXPECT_EQ(GetWindowLongA(MainWindow, GWL_STYLE) & (WS_POPUP | WS_CHILD | WS_CAPTION), WS_POPUP)
            << desktop.name;
        ExpectCovers(desktop);
        // A monitor's new scale leaves it covering them all.
        RECT suggested = {0, 0, 400, 300};
        SendMessageA(MainWindow, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
        ExpectCovers(desktop);
        TearDown();
    }
}

TEST_F(SaverScreensTest, ADisplayChangeCoversTheMonitorsAnew)
{
    struct Change {
        DesktopCase before;
        DesktopCase after;
    };
    const Change changes[] = {
        {LEFT, ABOVE},
        {ABOVE, LEFT_AND_ABOVE},
        // The Surface's old place in the client area lies partly on the
        // display after the move: it must be black again.
        {NARROW_LEFT, {"the narrow one gone", PRIMARY, {304, 110, 672, 804}}},
    };
    for (const Change& change : changes) {
        Open(change.before);
        Desktop = {change.after.virtualScreen, PRIMARY};
        SendMessageA(MainWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(PRIMARY.width, PRIMARY.height));
        // As the frame loop goes on: the paint in the pump, then the copy.
        UpdateWindow(MainWindow);
        CopySaverFrame();
        ExpectCovers(change.after);
        TearDown();
    }
}

} // namespace
