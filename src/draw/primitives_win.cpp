// The drawing primitives: each call makes its own pen and brush, selects them
// into the window's DC (while mirroring) and the Surface's DC, draws, puts
// back what it found and deletes what it made, so that between calls both DCs
// hold the null pen and the null brush again. What is drawn is the figure's
// drawing plan: the figure itself, a part of it, or its cells.
#include "draw/primitives.h"

#include "draw/draw_bounds.h"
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

// Pen first, then brush; the window's DC before the Surface's. The pen is as
// wide as the drawing plan says: PenWidth, or its magnitude when negative; a
// figure drawn as cells takes the brush alone.
void SelectPenAndBrush(int32_t penWidth)
{
    if ((Pen.style & DRAW_OUTLINE) != 0) {
        Pen.pen = CreatePen(PS_SOLID, penWidth, Pen.colour);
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

void DrawOn(HDC dc, const DrawPlan& plan)
{
    switch (plan.kind) {
    case PlanKind::Skip:
        break;
    case PlanKind::Line:
        MoveToEx(dc, plan.a, plan.b, nullptr);
        LineTo(dc, plan.c, plan.d);
        break;
    case PlanKind::Box:
        Rectangle(dc, plan.a, plan.b, plan.c, plan.d);
        break;
    case PlanKind::Ellipse:
        Ellipse(dc, plan.a, plan.b, plan.c, plan.d);
        break;
    case PlanKind::Cells:
        // One call a rectangle: Wine builds a region from many rectangles in
        // time that grows with the square of their number.
        for (const CellRect& cell : plan.cells)
            PatBlt(dc, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, PATCOPY);
        break;
    }
}

// One figure: its pen and brush made and selected, drawn on the window (while
// mirroring) and then on the Surface, and everything put back.
void DrawFigure(const DrawPlan& plan, COLORREF colour)
{
    if (plan.kind == PlanKind::Skip)
        return;
    Pen.style = plan.style;
    Pen.colour = colour;
    SelectPenAndBrush(plan.penWidth);
    if (MirrorToWindow != 0)
        DrawOn(WindowDC, plan);
    DrawOn(SurfaceDC, plan);
    ReleasePenAndBrush();
}

} // namespace

void SetMirrorToWindow(int32_t on)
{
    MirrorToWindow = on;
}

void SetPenWidth(int32_t width)
{
    PenWidth = width;
}

void DrawPixel(int32_t x, int32_t y, COLORREF colour)
{
    if (MirrorToWindow != 0)
        SetPixel(WindowDC, x, y, colour);
    SetPixel(SurfaceDC, x, y, colour);
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour)
{
    DrawFigure(PlanLine(x1, y1, x2, y2, PenWidth), colour);
}

void DrawBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, COLORREF colour)
{
    DrawFigure(PlanBox(left, top, right, bottom, style, PenWidth), colour);
}

void DrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, COLORREF colour)
{
    DrawFigure(PlanEllipse(left, top, right, bottom, style, PenWidth), colour);
}
