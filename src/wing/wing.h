// The five calls of the WinG library that Korvel uses, carried by the program
// itself since WinG is gone from every system. The offscreen bitmap is a DIB
// section, so its pixel memory can be read and written directly and GDI draws
// into it; the copy to the window is a plain one-to-one blit.
#pragma once

#include <windows.h>

// Fills the header with the format to create bitmaps in: 8 bits per pixel,
// uncompressed, top-down rows. The caller sets the size it wants.
BOOL WinGRecommendDIBFormat(BITMAPINFO* format);

// A memory device context to select WinG bitmaps into.
HDC WinGCreateDC();

// Creates the bitmap described by header and returns its pixel memory through
// bits. The colour table comes from header; WinGSetDIBColorTable changes it.
HBITMAP WinGCreateBitmap(HDC dc, const BITMAPINFO* header, void** bits);

// Loads colour-table entries start to start + count - 1 of the bitmap
// selected into dc; returns the number of entries set.
UINT WinGSetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);

// Copies a rectangle one to one, without stretching.
BOOL WinGBitBlt(HDC dest, int xDest, int yDest, int width, int height, HDC source, int xSource, int ySource);
