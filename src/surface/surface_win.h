// The display host's plain global state, created at start-up and read by
// every part of the program that draws, pumps or paints.
#pragma once

#include <cstdint>
#include <windows.h>

extern HINSTANCE AppInstance;
extern HWND MainWindow;
extern HDC WindowDC; // the window's own DC (CS_OWNDC), never released
extern HDC SurfaceDC; // the WinG DC that holds the Surface bitmap
extern HBITMAP SurfaceBitmap;
extern HBITMAP ReplacedBitmap; // what SurfaceDC held before the Surface bitmap

// The Surface's pixel memory: 336 x 402 cells, rows top-down.
extern uint8_t* Surface;
extern int SurfaceWidth;
extern int SurfaceHeight;
extern int ClearBottom; // ClearSurface clears down to 4 less than this

// The one message record of the program; its wParam is the exit code.
extern MSG CurrentMessage;

// Client size from the last WM_SIZE, 0 until the first one.
extern int ClientWidth;
extern int ClientHeight;
// Set while the system announces a palette change; realized after the pump.
extern int PaletteChangePending;

// The header of an 8-bit bitmap with room for a full 256-entry colour table:
// 40 + 256 x 4 bytes.
struct SurfaceHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};
static_assert(sizeof(SurfaceHeader) == 1064);

// Creates SurfaceDC, the Surface bitmap and its pixel memory, paints it white
// and leaves the null pen and brush in SurfaceDC and WindowDC. Returns 0 when
// done, 1 when WinG refused the format, the DC or the bitmap.
int CreateSurface();

// Paints every cell white with the stock white pen and brush, then leaves the
// null pen and brush selected in SurfaceDC and WindowDC.
void PaintSurfaceWhite();
