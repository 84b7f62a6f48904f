// The calls of the WinG library that Korvel uses, carried by the program
// itself since WinG is gone from every system. The offscreen bitmap is a DIB
// section, so its pixel memory can be read and written directly and GDI draws
// into it. The copies to the window keep a record of the last picture they
// sent, and a copy that repeats the last one sends only what changed since:
// most of a frame's cost is the copy, and most of a frame's cells stay.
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

// Copies a rectangle one to one, without stretching. When the last copy went
// from the same 8-bit WinG bitmap to the same place, only the cells that
// changed since are sent; otherwise, or after WinGSendWholeNext, all of it.
BOOL WinGBitBlt(HDC dest, int xDest, int yDest, int width, int height, HDC source, int xSource, int ySource);

// Copies a rectangle stretched to the destination's size. A whole factor
// repeats each cell into a square of pixels, and then only the changed
// cells' squares are sent, as WinGBitBlt does.
BOOL WinGStretchBlt(HDC dest, int xDest, int yDest, int widthDest, int heightDest, HDC source, int xSource,
    int ySource, int widthSource, int heightSource);

// Korvel's own addition: the window may no longer show what was sent last (it
// was painted, resized, restored, its palette realized, the display changed),
// so the next copy sends its whole rectangle.
void WinGSendWholeNext();

// Tells the copies about a bitmap that WinGCreateBitmap made from header:
// only the cells of 8-bit bitmaps whose rows run top-down are compared.
void NoteWinGBitmap(HBITMAP bitmap, const BITMAPINFO* header);
