// Drawing primitives: single cells, lines, boxes and ellipses of one palette
// colour, drawn through GDI into the Surface (and first into the window while
// MirrorToWindow is set). Drawing is how walls are built and removed.
#pragma once

#include <cstdint>
#include <windows.h>

#include "draw/draw_bounds.h" // DRAW_OUTLINE, DRAW_FILL

extern int32_t MirrorToWindow; // non-zero: also draw on WindowDC, before SurfaceDC
extern int32_t PenWidth; // width of the pens made from now on; 0 and 1: one cell
// Non-zero: wide ellipse outlines are drawn as the strokes of their steps
// (ellipse_strokes.h), the same cells as Wine's Ellipse in a fraction of its
// time; set at start when the GDI is Wine's, 0 draws them with Ellipse.
extern int32_t StrokeWideEllipses;

void SetMirrorToWindow(int32_t on);
void SetPenWidth(int32_t width);

void DrawPixel(int32_t x, int32_t y, COLORREF colour);
// From (x1, y1) toward (x2, y2); a one-cell line leaves out its end point.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour);
void DrawBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, COLORREF colour);
void DrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, COLORREF colour);
