// WinG's calls over DIB sections; the bitmap's creation is in a unit of its
// own.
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

UINT WinGSetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours)
{
    return SetDIBColorTable(dc, start, count, colours);
}

BOOL WinGBitBlt(HDC dest, int xDest, int yDest, int width, int height, HDC source, int xSource, int ySource)
{
    return BitBlt(dest, xDest, yDest, width, height, source, xSource, ySource, SRCCOPY);
}
