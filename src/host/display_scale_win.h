// The window at the scale of its monitor: each cell DisplayScale x
// DisplayScale pixels, following the monitor the window is on.
#pragma once

#include <cstdint>
#include <windows.h>

#include "host/mouse_point.h"

// Windows 10 1703's message that asks a window for its size at a coming DPI,
// which the Windows 7 headers leave out.
inline constexpr UINT WM_GETDPISCALEDSIZE_MESSAGE = 0x02E4;

// Pixels a cell takes in the window, each way; 1 on a display at 100 %.
extern int32_t DisplayScale;

// The DPI of the monitor the window is on; on Windows 7 and 8, the system's.
UINT WindowDpi(HWND window);
// The outer size of the main window whose client area shows each cell at
// the scale for dpi, with the frame that the system draws at that dpi.
SIZE WindowSizeForDpi(UINT dpi);
// Takes the scale for dpi and sizes the window for it, at the suggested top
// left corner when one is given, else where it is. The next copy is whole.
void ScaleWindow(HWND window, UINT dpi, const RECT* suggested);
// Copies the Surface into the window at DisplayScale, each cell a square.
BOOL CopyScaledSurface(HDC dc);
// The cell under a mouse position as the mouse messages carry it.
Point CellFromLParam(LPARAM lParam);
