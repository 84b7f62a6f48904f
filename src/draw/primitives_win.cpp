// The drawing primitives: each call makes its own pen and brush, selects them
// into the window's DC (while mirroring) and the Surface's DC, draws, puts
// back what it found and deletes what it made, so that between calls both DCs
// hold the null pen and the null brush again. What is drawn is the figure's
// drawing plan: the figure itself, a part of it, or its cells; under Wine a
// wide ellipse outline is drawn as the strokes of its steps instead.
#include "draw/primitives_win.h"

#include <cstring>
#include <vector>

#include "draw/draw_bounds.h"
#include "draw/ellipse_strokes.h"
#include "surface/surface_win.h"
#include "wing/wing_win.h"

namespace {

bool RunsOnWine()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

int32_t MirrorToWindow = 1;
int32_t PenWidth = 0;
// The chain of outline points is Wine's own; any other GDI draws its Ellipse.
int32_t StrokeWideEllipses = RunsOnWine() ? 1 : 0;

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

// The stamps of each pen width, measured at its first wide ellipse.
std::vector<StrokeStamps> Stamps(GDI_ELLIPSE_PEN_LIMIT + 1);

// Each step drawn with a pen of the width from the middle of a scratch
// bitmap, as a two-point polyline, whose round ends are the joins of the
// chain. False when GDI gave no bitmap to draw in.
bool MeasureStamps(int32_t width, StrokeStamps& stamps)
{
    const int32_t size = (width + 12) & ~3, middle = size / 2; // rows of whole words
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info = {};
    WinGRecommendDIBFormat(reinterpret_cast<BITMAPINFO*>(&info));
    info.header.biWidth = size;
    info.header.biHeight = -size;
    // The two colours given, not the 256 an 8-bit header means without it.
    info.header.biClrUsed = 2;
    info.colours[1] = {255, 255, 255, 0};
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap =
        CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    const HPEN pen = CreatePen(PS_SOLID, width, RGB(255, 255, 255));
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap), oldPen = SelectObject(dc, pen);
    const auto* cells = static_cast<const uint8_t*>(bits);
    for (int32_t dy = -1; bits != nullptr && dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            std::memset(bits, 0, static_cast<size_t>(size) * static_cast<size_t>(size));
            const POINT ends[2] = {{middle, middle}, {middle + dx, middle + dy}};
            Polyline(dc, ends, 2);
            GdiFlush();
            std::vector<StampLine>& stamp = stamps.lines[ALONG_ROWS][StampIndex(dx, dy)];
            stamp.clear();
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x) {
                    if (cells[y * size + x] == 0)
                        continue;
                    const int32_t from = x;
                    while (x + 1 < size && cells[y * size + x + 1] != 0)
                        ++x;
                    stamp.push_back({y - middle, from - middle, x - middle});
                }
        }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteObject(pen);
    DeleteObject(bitmap);
    DeleteDC(dc);
    FinishStamps(stamps);
    return bits != nullptr;
}

// The last wide ellipse's outline points and polylines: kept from call to
// call to spare their allocations.
std::vector<Point> OutlinePoints;
std::vector<Point> OutlineVertices;
std::vector<uint32_t> OutlineCounts;
std::vector<POINT> Vertices;
std::vector<DWORD> Counts;

// Wine builds a wide ellipse outline as one region that grows by a stroke
// for each of its points, in time that grows with the square of its size.
// Stroked here a step at a time (ellipse_strokes.h), it is drawn with a
// one-cell pen, which Wine draws straight into the bits, as a few polylines
// in one call; each vertex costs Wine more than the cells between, so the
// runs are long. A filled one's inside comes first, from the one-cell
// Ellipse, whose outline lies within the wide one's. False for a figure that
// GDI draws as it is.
bool DrawStrokedEllipse(const DrawPlan& plan, COLORREF colour)
{
    if (StrokeWideEllipses == 0 || plan.kind != PlanKind::Ellipse || (plan.style & DRAW_OUTLINE) == 0 ||
        plan.penWidth < 2 || plan.penWidth > GDI_ELLIPSE_PEN_LIMIT)
        return false;
    EllipseOutlinePoints(plan.a, plan.b, plan.c, plan.d, OutlinePoints);
    StrokeStamps& stamps = Stamps[plan.penWidth];
    if (OutlinePoints.empty() ||
        (stamps.lines[ALONG_ROWS][StampIndex(1, 0)].empty() && !MeasureStamps(plan.penWidth, stamps)))
        return false;
    StrokedOutline(OutlinePoints, stamps, OutlineVertices, OutlineCounts);
    Vertices.resize(OutlineVertices.size());
    for (size_t i = 0; i < OutlineVertices.size(); ++i)
        Vertices[i] = {OutlineVertices[i].x, OutlineVertices[i].y};
    Counts.assign(OutlineCounts.begin(), OutlineCounts.end());
    Pen.style = plan.style;
    Pen.colour = colour;
    SelectPenAndBrush(0);
    const auto draw = [&](HDC dc) {
        if ((plan.style & DRAW_FILL) != 0)
            Ellipse(dc, plan.a, plan.b, plan.c, plan.d);
        if (!Counts.empty())
            PolyPolyline(dc, Vertices.data(), Counts.data(), static_cast<DWORD>(Counts.size()));
    };
    if (MirrorToWindow != 0)
        draw(WindowDC);
    draw(SurfaceDC);
    ReleasePenAndBrush();
    return true;
}

// One figure: its pen and brush made and selected, drawn on the window (while
// mirroring) and then on the Surface, and everything put back.
void DrawFigure(const DrawPlan& plan, COLORREF colour)
{
    if (plan.kind == PlanKind::Skip || DrawStrokedEllipse(plan, colour))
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
