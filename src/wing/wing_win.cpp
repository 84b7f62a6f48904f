// WinG's calls over DIB sections.
#include "wing/wing.h"

BOOL WinGRecommendDIBFormat(BITMAPINFO* format)
{
    if (format == nullptr)
        return FALSE;
    BITMAPINFOHEADER& header = format->bmiHeader;
    header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = 1;
    header.biHeight = -1; // top-down, as WinG recommended where that blits fastest
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    return TRUE;
}

HDC WinGCreateDC()
{
    return CreateCompatibleDC(nullptr);
}

HBITMAP WinGCreateBitmap(HDC dc, const BITMAPINFO* header, void** bits)
{
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, header, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bits != nullptr)
        *bits = bitmap != nullptr ? pixels : nullptr;
    return bitmap;
}

UINT WinGSetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours)
{
    return SetDIBColorTable(dc, start, count, colours);
}

BOOL WinGBitBlt(HDC dest, int xDest, int yDest, int width, int height, HDC source, int xSource, int ySource)
{
    return BitBlt(dest, xDest, yDest, width, height, source, xSource, ySource, SRCCOPY);
}
