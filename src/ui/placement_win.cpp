// The window reopens where it was closed: its restored position is kept in a
// profile file through the platform's own profile calls, in the Windows
// folder where the system lets us write there, else in the user's own folder.
#include "ui/placement_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "surface/surface_win.h"
#include "ui/monitors_win.h"

namespace {
constexpr const char* SECTION = "Window";
constexpr const wchar_t* LOCAL_SECTION = L"Window";
constexpr INT NO_POSITION = -1;
// Beyond every monitor in any direction; a saved number past it is taken as
// this, which moves the window just the same and keeps the sums below from
// overflowing.
constexpr int32_t FAR_OFF = 1 << 30;

// Whether the system refused a number of this close's position in the
// Windows folder's file.
bool WindowsFolderRefused = false;

struct Saved {
    bool known;
    int32_t x;
    int32_t y;
};

// As the profile files hold a number: plain decimal, negative with a minus.
std::string NumberText(LONG value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

std::wstring WideNumberText(LONG value)
{
    const std::string text = NumberText(value);
    return std::wstring(text.begin(), text.end());
}

// One number into the Windows folder's file; a refusal is remembered.
void WriteProfileNumber(const char* key, LONG value)
{
    if (!WritePrivateProfileStringA(SECTION, key, NumberText(value).c_str(), ProfileFileName))
        WindowsFolderRefused = true;
}

// The position from the user's own file where that holds an x, else from the
// Windows folder's. The last close wrote the one that is read: a close that
// wrote the Windows folder's file took the position out of the user's. An x
// of any value is a position, a negative one too: a window closed on a
// monitor left of the primary has one.
Saved SavedPosition()
{
    const std::wstring local = LocalProfilePath();
    wchar_t first[2];
    if (!local.empty() && GetPrivateProfileStringW(LOCAL_SECTION, L"x", L"", first, 2, local.c_str()) > 0)
        return {true, static_cast<int32_t>(GetPrivateProfileIntW(LOCAL_SECTION, L"x", 0, local.c_str())),
            static_cast<int32_t>(GetPrivateProfileIntW(LOCAL_SECTION, L"y", NO_POSITION, local.c_str()))};
    char given[2];
    const bool known = GetPrivateProfileStringA(SECTION, "x", "", given, 2, ProfileFileName) > 0;
    const auto x = static_cast<int32_t>(GetPrivateProfileIntA(SECTION, "x", NO_POSITION, ProfileFileName));
    const auto y = static_cast<int32_t>(GetPrivateProfileIntA(SECTION, "y", NO_POSITION, ProfileFileName));
    return {known, x, y};
}

// The Windows folder's file refused the position (a 64-bit program of a user
// without administrator rights, which the system does not redirect): both
// numbers into the user's own file, through the wide calls, since the user's
// folder may be named outside the ANSI code page.
void KeepLocally(const RECT& normal)
{
    const std::wstring folder = LocalProfileFolderPath();
    if (folder.empty())
        return;
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = LocalProfilePath();
    WritePrivateProfileStringW(LOCAL_SECTION, L"x", WideNumberText(normal.left).c_str(), file.c_str());
    WritePrivateProfileStringW(LOCAL_SECTION, L"y", WideNumberText(normal.top).c_str(), file.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

// The Windows folder's file took the position: an older copy in the user's
// own file would be read in its place, so it goes.
void DropLocalCopy()
{
    const std::wstring file = LocalProfilePath();
    if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    WritePrivateProfileStringW(LOCAL_SECTION, nullptr, nullptr, file.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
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
    const auto [known, x, y] = SavedPosition();
    // Only x tells whether a position was saved; y passes no test of its own.
    if (known) {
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
    WindowsFolderRefused = false;
    WriteProfileNumber("x", placement.rcNormalPosition.left);
    WriteProfileNumber("y", placement.rcNormalPosition.top);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ProfileFileName);
    if (WindowsFolderRefused)
        KeepLocally(placement.rcNormalPosition);
    else
        DropLocalCopy();
    DestroyWindow(MainWindow);
    // Handled: the default close would destroy the window a second time.
    return 0;
}
