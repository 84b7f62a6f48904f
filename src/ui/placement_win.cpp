// The window reopens where it was closed: its restored position is kept in a
// profile file through the platform's own profile calls.
#include "ui/placement.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "host/host_state.h"
#include "res/resource_ids.h"
#include "ui/monitors.h"

const char* ProfileFileName = "korvel.ini";

namespace {
constexpr const char* SECTION = "Window";
constexpr INT NO_POSITION = -1;
// Beyond every monitor in any direction; a saved number past it is taken as
// this, which moves the window just the same and keeps the sums below from
// overflowing.
constexpr int32_t FAR_OFF = 1 << 30;

void WriteProfileNumber(const char* key, LONG value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    WritePrivateProfileStringA(SECTION, key, text, ProfileFileName);
}

// Where the window saved at (x, y) opens, in screen coordinates. The numbers
// are the restored position as the window placement reports it: workspace
// coordinates, whose origin is the top-left of the work area of the window's
// monitor, so a taskbar at the top or on the left shifts them.
POINT ScreenPosition(int32_t x, int32_t y)
{
    RECT window = {};
    GetWindowRect(MainWindow, &window);
    POINT client = {0, 0};
    ClientToScreen(MainWindow, &client);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    const LONG titleHeight = client.y - window.top;

    x = std::clamp(x, -FAR_OFF, FAR_OFF);
    y = std::clamp(y, -FAR_OFF, FAR_OFF);
    RECT at = {x, y, x + width, y + height};
    MonitorArea home = {};
    if (FindMonitor(at, true, home))
        OffsetRect(&at, home.work.left - home.monitor.left, home.work.top - home.monitor.top);

    // It stays where it was while some of its title bar, by which the user
    // moves it, lies in a work area: on a monitor and under no taskbar.
    const RECT title = {at.left, at.top, at.right, at.top + titleHeight};
    MonitorArea under = {};
    RECT shown = {};
    if (FindMonitor(title, false, under) && IntersectRect(&shown, &title, &under.work))
        return {at.left, at.top};
    // Out of reach (a monitor gone, a screen made smaller): into the nearest
    // work area, moved no further than it takes.
    MonitorArea nearest = {};
    if (!FindMonitor(at, true, nearest))
        return {at.left, at.top};
    return {std::max(nearest.work.left, std::min(at.left, nearest.work.right - width)),
        std::max(nearest.work.top, std::min(at.top, nearest.work.bottom - height))};
}
} // namespace

void RestoreWindowPosition()
{
    const auto x = static_cast<int32_t>(GetPrivateProfileIntA(SECTION, "x", NO_POSITION, ProfileFileName));
    const auto y = static_cast<int32_t>(GetPrivateProfileIntA(SECTION, "y", NO_POSITION, ProfileFileName));
    // Only x tells whether a position was saved; y passes no test of its own.
    if (x >= 0) {
        const POINT at = ScreenPosition(x, y);
        SetWindowPos(MainWindow, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    ShowWindow(MainWindow, SW_SHOW);
    UpdateWindow(MainWindow);
}

LRESULT OnClose(HWND, UINT, WPARAM, LPARAM)
{
    // The normal position, so that a window closed while minimized or
    // maximized reopens where it will be restored to.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(MainWindow, &placement);
    WriteProfileNumber("x", placement.rcNormalPosition.left);
    WriteProfileNumber("y", placement.rcNormalPosition.top);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ProfileFileName);
    DestroyWindow(MainWindow);
    // Handled: the default close would destroy the window a second time.
    return 0;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Only OK (its click or Enter) and closing end the box; Escape's cancel
    // command leaves it open.
    if (message == WM_CLOSE || (message == WM_COMMAND && wParam == ID_ABOUT_OK))
        EndDialog(dialog, 0);
    return 0;
}
