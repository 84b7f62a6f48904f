// Makes the test host's window visible with a 336 x 402 client area, so that
// what is drawn on its DC can be read back pixel by pixel.
#pragma once

#include <vector>
#include <windows.h>

#include "sim/world.h"
#include "surface/surface_win.h"

inline void ShowTestWindow()
{
    if (IsWindowVisible(MainWindow))
        return;
    RECT outer = {0, 0, SURFACE_WIDTH, SURFACE_HEIGHT};
    AdjustWindowRect(&outer, static_cast<DWORD>(GetWindowLongA(MainWindow, GWL_STYLE)), FALSE);
    SetWindowPos(MainWindow, HWND_TOP, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
        SWP_SHOWWINDOW | SWP_NOACTIVATE);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

inline void PaintWindow(COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, SURFACE_WIDTH, SURFACE_HEIGHT};
    FillRect(WindowDC, &all, brush);
    DeleteObject(brush);
    GdiFlush();
}

// Every seventh pixel of the client area in each direction, through its DC.
inline std::vector<COLORREF> WindowPixels()
{
    GdiFlush();
    std::vector<COLORREF> pixels;
    for (int y = 0; y < SURFACE_HEIGHT; y += 7)
        for (int x = 0; x < SURFACE_WIDTH; x += 7)
            pixels.push_back(GetPixel(WindowDC, x, y));
    return pixels;
}
