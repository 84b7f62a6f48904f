// The one WinG call that allocates: the Surface bitmap. It lives alone in its
// own unit so that test programs can link one that fails in its place, as
// CreateDIBSection fails when memory or the GDI's handles run out.
#include "wing/wing_win.h"

HBITMAP WinGCreateBitmap(HDC dc, const BITMAPINFO* header, void** bits)
{
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, header, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bits != nullptr)
        *bits = bitmap != nullptr ? pixels : nullptr;
    NoteWinGBitmap(bitmap, header);
    return bitmap;
}
