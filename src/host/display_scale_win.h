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
// The factor the user chose for the view, 1 to VIEW_FACTORS; 0 while none
// is chosen and the display's scale holds.
extern int32_t ViewFactorChoice;
inline constexpr int32_t VIEW_FACTORS = 3;

// The DPI of the monitor the window is on; on Windows 7 and 8, the system's.
UINT WindowDpi(HWND window);
// The outer size of the main window whose client area shows each cell at
// the wanted scale for dpi, with the frame that the system draws at that dpi.
SIZE WindowSizeForDpi(UINT dpi);
// Whether the window at scale and dpi fits the work area of the monitor
// that place lies on most: the screen less its taskbars.
bool ScaleFits(UINT dpi, int32_t scale, const RECT& place);
// Takes the largest whole factor up to the wanted scale for dpi whose window
// fits the work area of its monitor, and sizes the window for it, at the
// suggested top left corner when one is given (on that rectangle's monitor),
// else where it is. The next copy is whole.
void ScaleWindow(HWND window, UINT dpi, const RECT* suggested);
// Copies the Surface into the window at DisplayScale, each cell a square.
BOOL CopyScaledSurface(HDC dc);
// The cell under a mouse position as the mouse messages carry it.
Point CellFromLParam(LPARAM lParam);
