// Drawing primitives: single cells, lines, boxes and ellipses of one palette
// colour, drawn through GDI into the Surface (and first into the window while
// MirrorToWindow is set). Drawing is how walls are built and removed.
#pragma once

#include <cstdint>
#include <windows.h>

// Style bits of DrawBox and DrawEllipse; other bits are ignored.
inline constexpr int32_t DRAW_OUTLINE = 1;
inline constexpr int32_t DRAW_FILL = 2;

extern int32_t MirrorToWindow; // non-zero: also draw on WindowDC, before SurfaceDC
extern int32_t PenWidth; // width of the pens made from now on; 0 and 1: one cell

void SetMirrorToWindow(int32_t on);
void SetPenWidth(int32_t width);

void DrawPixel(int32_t x, int32_t y, COLORREF colour);
// From (x1, y1) toward (x2, y2); a one-cell line leaves out its end point.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour);
void DrawBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, COLORREF colour);
void DrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, COLORREF colour);
