// The window of the program, and the process end that every pump reaches when
// it takes the quit message out of the queue.
#include "host/startup_win.h"

#include <cstdlib>

#include "draw/text_win.h"
#include "host/display_scale.h"
#include "host/display_scale_win.h"
#include "host/window_win.h"
#include "res/resource_ids.h"
#include "sim/world.h"
#include "surface/surface_win.h"

void RegisterWindowClass()
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC | CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = AppInstance;
    windowClass.hIcon = LoadIconA(AppInstance, ICON_PROGRAM);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = WINDOW_CLASS_NAME;
    RegisterClassA(&windowClass);
}

int CreateMainWindow()
{
    ClearBottom = SURFACE_HEIGHT + 4;
    RECT outer = {0, 0, SURFACE_WIDTH, SURFACE_HEIGHT};
    AdjustWindowRect(&outer, WINDOW_STYLE, FALSE);
    MainWindow =
        CreateWindowExA(0, WINDOW_CLASS_NAME, WINDOW_TITLE, WINDOW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, AppInstance, nullptr);
    // GetDC of no window is the DC of the whole screen: never draw there.
    if (MainWindow == nullptr)
        return 1;
    WindowDC = GetDC(MainWindow);
    if (WindowDC == nullptr)
        return 1;
    // Above 100 % each cell becomes a square of whole pixels, the window as
    // large as that needs; at 100 % it keeps the size made above.
    const UINT dpi = WindowDpi(MainWindow);
    if (dpi != BASE_DPI)
        ScaleWindow(MainWindow, dpi, nullptr);
    return 0;
}

void Shutdown()
{
    // Both do nothing when no text font was ever made.
    PutBackTextFonts();
    DeleteTextFont();
    SelectObject(SurfaceDC, ReplacedBitmap);
    DeleteDC(SurfaceDC);
    DeleteObject(SurfaceBitmap);
    std::exit(static_cast<int>(CurrentMessage.wParam));
}
