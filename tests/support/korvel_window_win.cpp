#include "support/korvel_window_win.h"

#include <windows.h>

#include "host/host_state_win.h"
#include "host/startup_win.h"

void OpenKorvelWindow()
{
    if (MainWindow != nullptr)
        return;
    AppInstance = GetModuleHandleA(nullptr);
    RegisterWindowClass();
    CreateMainWindow();
    CreateSurface();
}
