// The window reopens where it was closed: its restored position is kept in a
// profile file through the platform's own profile calls.
#include "ui/placement.h"

#include <cstdint>
#include <cstdio>

#include "host/host_state.h"
#include "res/resource_ids.h"

const char* ProfileFileName = "korvel.ini";

namespace {
constexpr const char* SECTION = "Window";
constexpr INT NO_POSITION = -1;

void WriteProfileNumber(const char* key, LONG value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    WritePrivateProfileStringA(SECTION, key, text, ProfileFileName);
}
} // namespace

void RestoreWindowPosition()
{
    const auto x = static_cast<int32_t>(GetPrivateProfileIntA(SECTION, "x", NO_POSITION, ProfileFileName));
    const auto y = static_cast<int32_t>(GetPrivateProfileIntA(SECTION, "y", NO_POSITION, ProfileFileName));
    // Only x tells whether a position was saved; y is taken as it stands.
    if (x >= 0)
        SetWindowPos(MainWindow, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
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
