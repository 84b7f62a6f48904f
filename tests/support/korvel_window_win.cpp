#include "support/korvel_window_win.h"

#include <windows.h>

#include "host/startup_win.h"
#include "surface/surface_win.h"

void OpenKorvelWindow()
{
    if (MainWindow != nullptr)
        return;
    AppInstance = GetModuleHandleA(nullptr);
    RegisterWindowClass();
    CreateMainWindow();
    CreateSurface();
}
