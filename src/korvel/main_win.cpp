// The entry point of korvel.exe: the window, the Surface, then the
// application, which never returns; the process ends in Shutdown.
#include <windows.h>

#include <mmsystem.h>

#include "host/startup_win.h"
#include "korvel/app_main.h"
#include "surface/surface_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int)
{
    AppInstance = instance;
    // Under Win32 there never is a previous instance.
    if (previous == nullptr)
        RegisterWindowClass();
    // Without the window, WinG's format and DC or the Surface bitmap there is
    // nothing to show: end quietly, the window never shown.
    if (CreateMainWindow() != 0 || CreateSurface() != 0)
        return 0;
    // The frame wait's timeouts in 1 ms steps instead of the system's 15.6 ms.
    timeBeginPeriod(1);
    AppMain();
    while (GetMessageA(&CurrentMessage, nullptr, 0, 0)) {
        TranslateMessage(&CurrentMessage);
        DispatchMessageA(&CurrentMessage);
    }
    Shutdown();
}
