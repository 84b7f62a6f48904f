#include "support/test_host_win.h"

#include "app/app.h"
#include "draw/palette.h"
#include "host/host_state.h"

static LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void OpenTestHost()
{
    if (MainWindow == nullptr) {
        AppInstance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass = {};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.hInstance = AppInstance;
        windowClass.lpszClassName = "KORVEL_TEST_HOST";
        RegisterClassA(&windowClass);
        MainWindow = CreateWindowExA(0, "KORVEL_TEST_HOST", "test", WS_OVERLAPPED, 0, 0, 336, 402, nullptr,
            nullptr, AppInstance, nullptr);
        WindowDC = GetDC(MainWindow);
        CreateSurface();
        return;
    }
    PaintSurfaceWhite();
}

void UseAppPalette()
{
    if (PaletteEntryCount == 0)
        BuildPalette();
}

DWORD GdiObjectCount()
{
    return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
}
