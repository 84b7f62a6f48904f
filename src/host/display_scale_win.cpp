// The window's size and copy at the scale of its monitor. The calls that name
// a DPI came with Windows 10 and are looked up, so that the program still
// starts on Windows 7, where the system's one scale holds.
#include "host/display_scale_win.h"

#include "host/display_scale.h"
#include "host/startup_win.h"
#include "sim/world.h"
#include "surface/surface_win.h"
#include "wing/wing_win.h"

int32_t DisplayScale = 1;
int32_t ViewFactorChoice = 0;

namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

template <typename Call> Call User32Call(const char* name)
{
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

} // namespace

UINT WindowDpi(HWND window)
{
    static const auto getDpiForWindow = User32Call<GetDpiForWindowCall>("GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0)
            return dpi;
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : BASE_DPI;
}

namespace {

SIZE WindowSizeForScale(UINT dpi, int32_t scale)
{
    RECT outer = {0, 0, SURFACE_WIDTH * scale, SURFACE_HEIGHT * scale};
    // A per-monitor window's frame is drawn at its monitor's DPI; before
    // Windows 10 it keeps the system's size, which AdjustWindowRect gives.
    static const auto adjustForDpi = User32Call<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
    if (adjustForDpi == nullptr || !adjustForDpi(&outer, WINDOW_STYLE, FALSE, 0, dpi))
        AdjustWindowRect(&outer, WINDOW_STYLE, FALSE);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

// The largest factor up to wanted whose window fits the work area of the
// monitor that place lies on most, or the nearest one.
int32_t FittedScale(UINT dpi, int32_t wanted, const RECT& place)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor))
        return wanted;
    const SIZE frame = WindowSizeForScale(dpi, 1);
    const RECT& work = monitor.rcWork;
    return FittingScale(wanted, frame.cx - SURFACE_WIDTH, frame.cy - SURFACE_HEIGHT, work.right - work.left,
        work.bottom - work.top);
}

// The factor wanted at dpi: the one chosen, else the display's scale.
int32_t WantedScale(UINT dpi)
{
    return ViewFactorChoice > 0 ? ViewFactorChoice : ScaleForDpi(dpi);
}

} // namespace

SIZE WindowSizeForDpi(UINT dpi)
{
    return WindowSizeForScale(dpi, WantedScale(dpi));
}

bool ScaleFits(UINT dpi, int32_t scale, const RECT& place)
{
    return FittedScale(dpi, scale, place) == scale;
}

void ScaleWindow(HWND window, UINT dpi, const RECT* suggested)
{
    RECT place = {};
    if (suggested != nullptr)
        place = *suggested;
    else
        GetWindowRect(window, &place);
    DisplayScale = FittedScale(dpi, WantedScale(dpi), place);
    const SIZE size = WindowSizeForScale(dpi, DisplayScale);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    POINT at = {};
    if (suggested != nullptr)
        at = {suggested->left, suggested->top};
    else
        flags |= SWP_NOMOVE;
    SetWindowPos(window, nullptr, at.x, at.y, size.cx, size.cy, flags);
    // A frame drawn at another DPI than the one asked for (Windows 8.1's
    // per-monitor windows, Wine) leaves the client area off by its
    // difference: the window grows or shrinks by that much.
    RECT client = {};
    GetClientRect(window, &client);
    const LONG wrongX = SURFACE_WIDTH * DisplayScale - client.right;
    const LONG wrongY = SURFACE_HEIGHT * DisplayScale - client.bottom;
    if (wrongX != 0 || wrongY != 0)
        SetWindowPos(window, nullptr, 0, 0, size.cx + wrongX, size.cy + wrongY,
            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    WinGSendWholeNext();
    InvalidateRect(window, nullptr, FALSE);
}

BOOL CopyScaledSurface(HDC dc)
{
    return WinGStretchBlt(dc, 0, 0, SurfaceWidth * DisplayScale, SurfaceHeight * DisplayScale, SurfaceDC, 0,
        0, SurfaceWidth, SurfaceHeight);
}

Point CellFromLParam(LPARAM lParam)
{
    return CellPointFromLParam(lParam, DisplayScale);
}
