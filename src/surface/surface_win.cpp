// The host's globals, and the creation of the Surface that start-up and the
// tests share.
#include "surface/surface_win.h"

#include "sim/world.h"
#include "wing/wing_win.h"

// Holds the host's shared handles and sizes, and builds the drawing target in dependent steps:
// WinG's preferred format, a DC, a bitmap made for that DC, then the first paint. Drawing through
// SurfaceDC and writing through Surface reach the same pixels.
HINSTANCE AppInstance = nullptr;
HWND MainWindow = nullptr;
HDC WindowDC = nullptr;
HDC SurfaceDC = nullptr;
HBITMAP SurfaceBitmap = nullptr;
HBITMAP ReplacedBitmap = nullptr;
uint8_t* Surface = nullptr;
int SurfaceWidth = 0;
int SurfaceHeight = 0;
int ClearBottom = 0;
MSG CurrentMessage = {};
int ClientWidth = 0;
int ClientHeight = 0;
int PaletteChangePending = 0;

int CreateSurface()
{
    SurfaceWidth = SURFACE_WIDTH;
    SurfaceHeight = SURFACE_HEIGHT;
    SurfaceHeader format = {};
    if (!WinGRecommendDIBFormat(reinterpret_cast<BITMAPINFO*>(&format)))
        return 1;
    // Set after WinG has filled in the header, so that the world's size replaces whatever it put
    // there.
    format.header.biWidth = SurfaceWidth;
    format.header.biHeight = -SurfaceHeight; // rows top-down: cell y * 336 + x
    SurfaceDC = WinGCreateDC();
    if (SurfaceDC == nullptr)
        return 1;
    void* pixels = nullptr;
    SurfaceBitmap = WinGCreateBitmap(SurfaceDC, reinterpret_cast<BITMAPINFO*>(&format), &pixels);
    if (SurfaceBitmap == nullptr)
        return 1;
    // The memory belongs to SurfaceBitmap and lasts only as long as it does.
    Surface = static_cast<uint8_t*>(pixels);
    ReplacedBitmap = static_cast<HBITMAP>(SelectObject(SurfaceDC, SurfaceBitmap));

    PaintSurfaceWhite();
    return 0;
}

void PaintSurfaceWhite()
{
    // Rectangle leaves out its right and bottom edges, so with this pen it covers x 0 to 335 and y
    // 0 to 401; a null pen would leave one more row and column unpainted.
    SelectObject(SurfaceDC, GetStockObject(WHITE_PEN));
    SelectObject(SurfaceDC, GetStockObject(WHITE_BRUSH));
    Rectangle(SurfaceDC, 0, 0, SurfaceWidth, SurfaceHeight);
    SelectObject(SurfaceDC, GetStockObject(NULL_PEN));
    SelectObject(WindowDC, GetStockObject(NULL_BRUSH));
    SelectObject(WindowDC, GetStockObject(NULL_PEN));
    SelectObject(SurfaceDC, GetStockObject(NULL_BRUSH));
}
