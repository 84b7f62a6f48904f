// The drawing primitives: each call makes its own pen and brush, selects them
// into the window's DC (while mirroring) and the Surface's DC, draws, puts
// back what it found and deletes what it made, so that between calls both DCs
// hold the null pen and the null brush again.
#include "draw/primitives.h"

#include "host/host_state.h"

int32_t MirrorToWindow = 1;
int32_t PenWidth = 0;

namespace {

// What one primitive made and what it replaced; the handles mean something
// only between SelectPenAndBrush and ReleasePenAndBrush of one call.
struct PenState {
    HPEN pen;
    HGDIOBJ windowPen;
    HGDIOBJ surfacePen;
    HBRUSH brush;
    HGDIOBJ windowBrush;
    HGDIOBJ surfaceBrush;
    COLORREF colour;
    int32_t style;
};

PenState Pen = {};

// Pen first, then brush; the window's DC before the Surface's.
void SelectPenAndBrush()
{
    if ((Pen.style & DRAW_OUTLINE) != 0) {
        Pen.pen = CreatePen(PS_SOLID, PenWidth, Pen.colour);
        if (MirrorToWindow != 0)
            Pen.windowPen = SelectObject(WindowDC, Pen.pen);
        Pen.surfacePen = SelectObject(SurfaceDC, Pen.pen);
    }
    if ((Pen.style & DRAW_FILL) != 0) {
        Pen.brush = CreateSolidBrush(Pen.colour);
        if (MirrorToWindow != 0)
            Pen.windowBrush = SelectObject(WindowDC, Pen.brush);
        Pen.surfaceBrush = SelectObject(SurfaceDC, Pen.brush);
    }
}

// Brush first, then pen; the window's DC before the Surface's.
void ReleasePenAndBrush()
{
    if ((Pen.style & DRAW_FILL) != 0) {
        if (MirrorToWindow != 0)
            SelectObject(WindowDC, Pen.windowBrush);
        SelectObject(SurfaceDC, Pen.surfaceBrush);
        DeleteObject(Pen.brush);
    }
    if ((Pen.style & DRAW_OUTLINE) != 0) {
        if (MirrorToWindow != 0)
            SelectObject(WindowDC, Pen.windowPen);
        SelectObject(SurfaceDC, Pen.surfacePen);
        DeleteObject(Pen.pen);
    }
}

} // namespace

void SetMirrorToWindow(int32_t on) { MirrorToWindow = on; }

void SetPenWidth(int32_t width) { PenWidth = width; }

void DrawPixel(int32_t x, int32_t y, COLORREF colour)
{
    if (MirrorToWindow != 0)
        SetPixel(WindowDC, x, y, colour);
    SetPixel(SurfaceDC, x, y, colour);
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour)
{
    Pen.style = DRAW_OUTLINE;
    Pen.colour = colour;
    SelectPenAndBrush();
    if (MirrorToWindow != 0) {
        MoveToEx(WindowDC, x1, y1, nullptr);
        LineTo(WindowDC, x2, y2);
    }
    MoveToEx(SurfaceDC, x1, y1, nullptr);
    LineTo(SurfaceDC, x2, y2);
    ReleasePenAndBrush();
}

void DrawBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, COLORREF colour)
{
    Pen.style = style;
    Pen.colour = colour;
    SelectPenAndBrush();
    if (MirrorToWindow != 0)
        Rectangle(WindowDC, left, top, right, bottom);
    Rectangle(SurfaceDC, left, top, right, bottom);
    ReleasePenAndBrush();
}

void DrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, COLORREF colour)
{
    Pen.style = style;
    Pen.colour = colour;
    SelectPenAndBrush();
    if (MirrorToWindow != 0)
        Ellipse(WindowDC, left, top, right, bottom);
    Ellipse(SurfaceDC, left, top, right, bottom);
    ReleasePenAndBrush();
}
