// The window reopens where it was closed, as it was shown: its restored
// position, view factor and staying on top are kept in a profile file through
// the platform's own profile calls, in the Windows folder where the system
// lets us write there, else in the user's own folder.
#include "ui/placement_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/display_scale.h"
#include "host/display_scale_win.h"
#include "surface/surface_win.h"
#include "ui/monitors_win.h"
#include "ui/unsaved_doodle_win.h"

int32_t AlwaysOnTop = 0;

namespace {
constexpr const char* SECTION = "Window";
constexpr const wchar_t* LOCAL_SECTION = L"Window";
constexpr INT NO_POSITION = -1;
// Beyond every monitor in any direction; a saved number past it is taken as
// this, which moves the window just the same and keeps the sums below from
// overflowing.
constexpr int32_t FAR_OFF = 1 << 30;

// Whether the system refused a key of this close (the position's numbers,
// the view's keys) in the Windows folder's file.
bool WindowsFolderRefused = false;

struct Saved {
    bool known;
    int32_t x;
    int32_t y;
    int32_t factor; // 0: none chosen
    int32_t topmost;
};

// The file that holds the settings: the user's own, or the Windows folder's.
struct Source {
    bool local;
    std::wstring file;
};

// As the profile files hold a number: plain decimal, negative with a minus.
std::string NumberText(LONG value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

// The program's names, all ASCII, for the wide calls.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// One number into the Windows folder's file; a refusal is remembered.
void WriteProfileNumber(const char* section, const char* key, LONG value)
{
    if (!WritePrivateProfileStringA(section, key, NumberText(value).c_str(), ProfileFileName))
        WindowsFolderRefused = true;
}

int32_t ReadProfileNumber(const Source& source, const char* section, const char* key, int32_t fallback)
{
    if (source.local)
        return static_cast<int32_t>(
            GetPrivateProfileIntW(Wide(section).c_str(), Wide(key).c_str(), fallback, source.file.c_str()));
    return static_cast<int32_t>(GetPrivateProfileIntA(section, key, fallback, ProfileFileName));
}

// The window as the user's own file keeps it where that holds an x, else as
// the Windows folder's does. The last close wrote the one that is read: a
// close that wrote the Windows folder's file took the settings out of the
// user's. An x of any value is a position, a negative one too: a window
// closed on a monitor left of the primary has one.
Saved SavedWindow()
{
    Source source = {true, LocalProfilePath()};
    wchar_t first[2];
    bool known = !source.file.empty() &&
        GetPrivateProfileStringW(LOCAL_SECTION, L"x", L"", first, 2, source.file.c_str()) > 0;
    if (!known) {
        source = {false, {}};
        char given[2];
        known = GetPrivateProfileStringA(SECTION, "x", "", given, 2, ProfileFileName) > 0;
    }
    const int32_t factor = ReadProfileNumber(source, VIEW_SECTION, "factor", 0);
    return {known, ReadProfileNumber(source, SECTION, "x", NO_POSITION),
        ReadProfileNumber(source, SECTION, "y", NO_POSITION),
        factor >= 1 && factor <= VIEW_FACTORS ? factor : 0,
        ReadProfileNumber(source, VIEW_SECTION, "topmost", 0) != 0 ? 1 : 0};
}

// Whether the window is shown as it is by default, which the file tells by
// having no section for it.
bool ViewAsByDefault()
{
    return AlwaysOnTop == 0 && ViewFactorChoice == 0;
}

// How the window is shown, into the Windows folder's file; a factor that
// was never chosen is no key at all.
void WriteViewSettings()
{
    if (ViewAsByDefault()) {
        WritePrivateProfileStringA(VIEW_SECTION, nullptr, nullptr, ProfileFileName);
        return;
    }
    WriteProfileNumber(VIEW_SECTION, "topmost", AlwaysOnTop);
    if (ViewFactorChoice > 0)
        WriteProfileNumber(VIEW_SECTION, "factor", ViewFactorChoice);
    else
        WritePrivateProfileStringA(VIEW_SECTION, "factor", nullptr, ProfileFileName);
}

// The Windows folder's file refused the position (a 64-bit program of a user
// without administrator rights, which the system does not redirect): the
// position's numbers and the view's keys into the user's own file, through the wide calls, since the user's
// folder may be named outside the ANSI code page.
void KeepLocally(const RECT& normal)
{
    const std::wstring folder = LocalProfileFolderPath();
    if (folder.empty())
        return;
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = LocalProfilePath();
    const std::wstring view = Wide(VIEW_SECTION);
    WritePrivateProfileStringW(LOCAL_SECTION, L"x", Wide(NumberText(normal.left)).c_str(), file.c_str());
    WritePrivateProfileStringW(LOCAL_SECTION, L"y", Wide(NumberText(normal.top)).c_str(), file.c_str());
    if (ViewAsByDefault()) {
        WritePrivateProfileStringW(view.c_str(), nullptr, nullptr, file.c_str());
    } else {
        WritePrivateProfileStringW(
            view.c_str(), L"topmost", Wide(NumberText(AlwaysOnTop)).c_str(), file.c_str());
        WritePrivateProfileStringW(view.c_str(), L"factor",
            ViewFactorChoice > 0 ? Wide(NumberText(ViewFactorChoice)).c_str() : nullptr, file.c_str());
    }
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
    WritePrivateProfileStringW(Wide(VIEW_SECTION).c_str(), nullptr, nullptr, file.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

void MoveWindowTo(POINT at)
{
    SetWindowPos(MainWindow, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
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
    return IntoWorkArea(at, nearest.work);
}
} // namespace

void SetAlwaysOnTop(int32_t on)
{
    AlwaysOnTop = on != 0 ? 1 : 0;
    SetWindowPos(MainWindow, AlwaysOnTop != 0 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ChooseViewFactor(int32_t factor)
{
    ViewFactorChoice = factor;
    ScaleWindow(MainWindow, WindowDpi(MainWindow), nullptr);
    // It fits the work area now; grown past its edge, it moves in.
    RECT window = {};
    GetWindowRect(MainWindow, &window);
    MonitorArea home = {};
    if (!FindMonitor(window, true, home))
        return;
    const POINT at = IntoWorkArea(window, home.work);
    if (at.x != window.left || at.y != window.top)
        MoveWindowTo(at);
}

void RestoreWindowPosition()
{
    const Saved saved = SavedWindow();
    ViewFactorChoice = saved.factor;
    if (saved.topmost != 0)
        SetAlwaysOnTop(1);
    // Only x tells whether a position was saved; y passes no test of its own.
    if (saved.known)
        MoveWindowTo(ScreenPosition(saved.x, saved.y));
    // The factor fits the work area of the monitor that the window is on
    // now; the position then keeps the title bar in reach at the new size.
    const UINT dpi = WindowDpi(MainWindow);
    if (ViewFactorChoice > 0 || dpi != BASE_DPI) {
        ScaleWindow(MainWindow, dpi, nullptr);
        if (saved.known)
            MoveWindowTo(ScreenPosition(saved.x, saved.y));
    }
    ShowWindow(MainWindow, SW_SHOW);
    UpdateWindow(MainWindow);
}

LRESULT OnClose(HWND, UINT, WPARAM, LPARAM)
{
    // Kept open (Cancel, or a save that was refused): nothing is written.
    if (AskToSaveDoodle(MainWindow, DoodleAt::CLOSING) != 0)
        return 0;
    // The normal position, so that a window closed while minimized or
    // maximized reopens where it will be restored to.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(MainWindow, &placement);
    WindowsFolderRefused = false;
    WriteProfileNumber(SECTION, "x", placement.rcNormalPosition.left);
    WriteProfileNumber(SECTION, "y", placement.rcNormalPosition.top);
    WriteViewSettings();
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ProfileFileName);
    if (WindowsFolderRefused)
        KeepLocally(placement.rcNormalPosition);
    else
        DropLocalCopy();
    DestroyWindow(MainWindow);
    // Handled: the default close would destroy the window a second time.
    return 0;
}
