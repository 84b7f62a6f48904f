// Where the remembered window opens on desktops that the test display lacks:
// taskbars at the top, on the left and at the bottom, a second monitor, a
// monitor gone and a screen made smaller. This program links a monitor lookup
// of its own in place of the program's, over the desktop the test sets; the
// real RestoreWindowPosition reads a real profile file and moves a real window.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "surface/surface_win.h"
#include "ui/monitors_win.h"
#include "ui/placement_win.h"

namespace {

// The monitors of the desktop that the lookup below reports.
std::vector<MonitorArea> Desktop;

LONG Overlap(const RECT& a, const RECT& b)
{
    RECT both = {};
    if (!IntersectRect(&both, &a, &b))
        return 0;
    return (both.right - both.left) * (both.bottom - both.top);
}

// Squared distance between two rectangles that do not overlap.
LONG Distance(const RECT& a, const RECT& b)
{
    const LONG dx = std::max({0L, b.left - a.right, a.left - b.right});
    const LONG dy = std::max({0L, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

} // namespace

// As the platform's lookup: the monitor with the largest share of the area,
// else, if asked, the nearest one.
bool FindMonitor(const RECT& area, bool nearest, MonitorArea& found)
{
    const MonitorArea* best = nullptr;
    for (const MonitorArea& m : Desktop)
        if (Overlap(area, m.monitor) > 0 &&
            (best == nullptr || Overlap(area, m.monitor) > Overlap(area, best->monitor)))
            best = &m;
    if (best == nullptr && nearest)
        for (const MonitorArea& m : Desktop)
            if (best == nullptr || Distance(area, m.monitor) < Distance(area, best->monitor))
                best = &m;
    if (best == nullptr)
        return false;
    found = *best;
    return true;
}

namespace {

constexpr LONG WIDTH = 200;
constexpr LONG HEIGHT = 150;

constexpr RECT SCREEN = {0, 0, 1280, 1024};
const MonitorArea TASKBAR_BOTTOM = {SCREEN, {0, 0, 1280, 984}};
const MonitorArea TASKBAR_TOP = {SCREEN, {0, 40, 1280, 1024}};
const MonitorArea TASKBAR_LEFT = {SCREEN, {60, 0, 1280, 1024}};
// A second monitor on the right, with a taskbar of its own at its top.
const MonitorArea RIGHT_MONITOR = {{1280, 0, 2560, 1024}, {1280, 30, 2560, 1024}};
// A second monitor left of the primary: its coordinates are negative.
const MonitorArea LEFT_MONITOR = {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}};
const MonitorArea SMALL_SCREEN = {{0, 0, 800, 600}, {0, 0, 800, 560}};

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

class DesktopPlacement : public testing::Test {
protected:
    // One window for every case: once shown, it moves at once, while Wine
    // takes a second or two to show each fresh one.
    static void SetUpTestSuite()
    {
        AppInstance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.hInstance = AppInstance;
        windowClass.lpszClassName = "KORVEL_DESKTOP_TEST";
        RegisterClassA(&windowClass);
        MainWindow = CreateWindowExA(0, "KORVEL_DESKTOP_TEST", "Korvel", WS_OVERLAPPEDWINDOW, 100, 100, WIDTH,
            HEIGHT, nullptr, nullptr, AppInstance, nullptr);
        static char profile[MAX_PATH];
        GetTempPathA(MAX_PATH, profile);
        lstrcatA(profile, ("korvel_desktop_" + std::to_string(GetCurrentProcessId()) + ".ini").c_str());
        ProfileFileName = profile;
    }
    static void TearDownTestSuite()
    {
        DestroyWindow(MainWindow);
        MainWindow = nullptr;
        DeleteFileA(ProfileFileName);
        ProfileFileName = "korvel.ini";
    }

    // The saved numbers in the profile, and where the real restore puts the
    // window on that desktop.
    static POINT Restore(const std::vector<MonitorArea>& desktop, LONG x, LONG y)
    {
        WritePrivateProfileStringA("Window", "x", std::to_string(x).c_str(), ProfileFileName);
        WritePrivateProfileStringA("Window", "y", std::to_string(y).c_str(), ProfileFileName);
        Desktop = desktop;
        RestoreWindowPosition();
        RECT at = {};
        GetWindowRect(MainWindow, &at);
        return {at.left, at.top};
    }

    // Rows of the window above its client area: the title bar and the frame.
    static LONG TitleHeight()
    {
        RECT window = {};
        GetWindowRect(MainWindow, &window);
        POINT client = {0, 0};
        ClientToScreen(MainWindow, &client);
        return client.y - window.top;
    }
};

struct DesktopCase {
    const char* name;
    std::vector<MonitorArea> desktop;
    POINT saved; // as korvel.ini holds it
    POINT expected; // the window's top-left on the screen
};

TEST_F(DesktopPlacement, SavedNumbersAreWorkspaceCoordinatesOfTheWindowsMonitor)
{
    const DesktopCase cases[] = {
        // What every file written so far holds: it opens where it did.
        {"taskbar at the bottom", {TASKBAR_BOTTOM}, {250, 180}, {250, 180}},
        {"taskbar at the top", {TASKBAR_TOP}, {250, 180}, {250, 220}},
        {"taskbar on the left", {TASKBAR_LEFT}, {250, 180}, {310, 180}},
        {"taskbar at the top of the window's monitor only", {TASKBAR_BOTTOM, RIGHT_MONITOR}, {1400, 100},
            {1400, 130}},
        {"x = 0 and a y < 0 that leaves the title bar shown", {TASKBAR_BOTTOM}, {0, -1}, {0, -1}},
        {"the same under a taskbar at the top", {TASKBAR_TOP}, {0, -1}, {0, 39}},
        {"partly off the right edge, the title bar shown", {TASKBAR_BOTTOM}, {1200, 100}, {1200, 100}},
        {"on a monitor left of the primary", {TASKBAR_BOTTOM, LEFT_MONITOR}, {-900, 200}, {-900, 200}},
        {"partly off the left edge, the title bar shown", {TASKBAR_BOTTOM}, {-100, 200}, {-100, 200}},
    };
    for (const DesktopCase& c : cases) {
        const POINT at = Restore(c.desktop, c.saved.x, c.saved.y);
        EXPECT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_EQ(at.y, c.expected.y) << c.name;
        EXPECT_TRUE(IsWindowVisible(MainWindow)) << c.name;
    }
}

TEST_F(DesktopPlacement, WindowWhoseTitleBarIsOutOfReachOpensInTheNearestWorkArea)
{
    const DesktopCase cases[] = {
        {"its monitor gone", {TASKBAR_BOTTOM}, {1500, 100}, {1280 - WIDTH, 100}},
        {"its monitor on the left gone", {TASKBAR_BOTTOM}, {-900, 200}, {0, 200}},
        {"the screen made smaller", {SMALL_SCREEN}, {900, 700}, {800 - WIDTH, 560 - HEIGHT}},
        {"far off both ways", {TASKBAR_BOTTOM}, {5000, 5000}, {1280 - WIDTH, 984 - HEIGHT}},
        {"numbers beyond any coordinate", {TASKBAR_BOTTOM}, {2147483647, -2147483647}, {1280 - WIDTH, 0}},
        {"above the screen", {TASKBAR_BOTTOM}, {250, -100}, {250, 0}},
        {"behind the taskbar at the bottom", {TASKBAR_BOTTOM}, {250, 1000}, {250, 984 - HEIGHT}},
        {"behind the taskbar at the top", {TASKBAR_TOP}, {250, -39}, {250, 40}},
        {"left of a second monitor on the right, its own gone", {RIGHT_MONITOR}, {100, 100}, {1280, 130}},
    };
    for (const DesktopCase& c : cases) {
        const POINT at = Restore(c.desktop, c.saved.x, c.saved.y);
        EXPECT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_EQ(at.y, c.expected.y) << c.name;
    }
}

TEST_F(DesktopPlacement, OneRowOrColumnOfTheTitleBarInTheWorkAreaKeepsThePosition)
{
    const LONG title = TitleHeight();
    ASSERT_GT(title, 1);
    struct Case {
        const char* name;
        POINT saved;
        POINT expected;
    };
    const Case cases[] = {
        {"its bottom row at the top edge", {250, 1 - title}, {250, 1 - title}},
        {"just above the top edge", {250, -title}, {250, 0}},
        {"its first column at the right edge", {1279, 100}, {1279, 100}},
        {"just right of the right edge", {1280, 100}, {1280 - WIDTH, 100}},
        {"its top row above the taskbar at the bottom", {250, 983}, {250, 983}},
        {"just on the taskbar at the bottom", {250, 984}, {250, 984 - HEIGHT}},
    };
    for (const Case& c : cases) {
        const POINT at = Restore({TASKBAR_BOTTOM}, c.saved.x, c.saved.y);
        EXPECT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_EQ(at.y, c.expected.y) << c.name;
    }
}

} // namespace
