// Linked into a start-up failure child in place of the program's own unit:
// the Surface bitmap cannot be created, as CreateDIBSection fails when memory
// or the GDI's handles run out.
#include "wing/wing_win.h"

HBITMAP WinGCreateBitmap(HDC, const BITMAPINFO*, void** bits)
{
    if (bits != nullptr)
        *bits = nullptr;
    return nullptr;
}
