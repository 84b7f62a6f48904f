/*
 * Opens one window that the user-interface tests share, and packs positions for mouse messages.
 */
#include "ui/ui_host_win.h"

#include "draw/primitives_win.h"
#include "support/korvel_window_win.h"
#include "support/test_host_win.h"
#include "surface/surface_win.h"
#include "ui/placement_win.h"
#include "ui/system_menu_win.h"

void OpenUiHost()
{
    // Set once BuildSystemMenu has run, so later calls stop here.
    if (SystemMenu != nullptr)
        return;
    OpenKorvelWindow();
    UseAppPalette();
    SetMirrorToWindow(0);
    // No test here closes the window; should one, it writes here.
    static char profile[MAX_PATH];
    GetTempPathA(MAX_PATH, profile);
    lstrcatA(profile, "korvel_ui_tests.ini");
    // Only the pointer is kept, so the buffer must outlive this call.
    ProfileFileName = profile;
    BuildSystemMenu();
    RegisterUiHandlers();
}

LPARAM MouseAt(int32_t x, int32_t y)
{
    // A negative x stays in its half: -1 becomes 0xFFFF.
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}
