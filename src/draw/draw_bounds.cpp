// Decides, for each line, box and ellipse, what the primitives hand to GDI so
// that it stays inside the range where both Windows and Wine draw it right and
// fast, without changing the cells that land in the Surface.
#include "draw/draw_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <numeric>

#include "sim/world.h"

namespace {

constexpr int64_t WIDTH = SURFACE_WIDTH;
constexpr int64_t HEIGHT = SURFACE_HEIGHT;
// How far beyond half its pen, or beyond the ideal shape, GDI may set a cell.
constexpr int64_t SLACK = 4;

// A figure as every step of its plan sees it.
struct Figure {
    PlanKind gdiKind; // what GDI draws it with as it is
    int32_t x1, y1, x2, y2; // as given: a line's ends, or a box's corners
    int32_t style, penWidth; // as given; a line is drawn with its outline
    bool outline, fill;
    int64_t span; // the pen's width; 0 for a box or an ellipse not outlined
    int64_t reach; // how far from its one-cell path GDI may set a cell
    // The cells its one-cell path spans, both ends in: between a line's
    // ends; a box's cells left..right - 1 and top..bottom - 1, put in order.
    int64_t left, top, right, bottom;
};

Figure LineFigure(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t penWidth)
{
    const int64_t span = PenSpan(penWidth);
    return {PlanKind::Line, x1, y1, x2, y2, DRAW_OUTLINE, penWidth, true, false, span, span / 2 + SLACK,
        std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Figure BoxFigure(
    PlanKind kind, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth)
{
    const bool outline = (style & DRAW_OUTLINE) != 0, fill = (style & DRAW_FILL) != 0;
    const int64_t span = outline ? PenSpan(penWidth) : 0;
    return {kind, left, top, right, bottom, style, penWidth, outline, fill, span, span / 2 + SLACK,
        std::min(left, right), std::min(top, bottom), int64_t{std::max(left, right)} - 1,
        int64_t{std::max(top, bottom)} - 1};
}

DrawPlan Plan(PlanKind kind, int32_t style, int64_t penWidth, int64_t a, int64_t b, int64_t c, int64_t d)
{
    DrawPlan plan;
    plan.kind = kind;
    plan.style = style;
    plan.penWidth = static_cast<int32_t>(penWidth);
    plan.a = static_cast<int32_t>(a);
    plan.b = static_cast<int32_t>(b);
    plan.c = static_cast<int32_t>(c);
    plan.d = static_cast<int32_t>(d);
    return plan;
}

DrawPlan Skip()
{
    return DrawPlan{};
}

DrawPlan CellsPlan(const SurfaceRows& rows)
{
    DrawPlan plan;
    plan.style = DRAW_FILL;
    plan.cells = CellBands(rows);
    plan.kind = plan.cells.empty() ? PlanKind::Skip : PlanKind::Cells;
    return plan;
}

DrawPlan WholeSurface()
{
    SurfaceRows rows;
    rows.fill({0, WIDTH - 1});
    return CellsPlan(rows);
}

// One kind of figure's answer at each step of PlanFigure.
struct PlanSteps {
    bool (*misses)(const Figure&);
    bool (*covers)(const Figure&);
    bool (*asIs)(const Figure&);
    bool (*part)(const Figure&, DrawPlan&);
    void (*cells)(const Figure&, SurfaceRows&);
};

// Every figure in one order: left out when it misses the Surface, the whole
// Surface when it covers it, handed to GDI as it is when GDI draws it right
// and fast, else a part of it or another figure that sets the same cells, and
// what remains drawn as its cells.
DrawPlan PlanFigure(const Figure& figure, const PlanSteps& steps)
{
    if (steps.misses(figure))
        return Skip();
    if (steps.covers(figure))
        return WholeSurface();
    if (steps.asIs(figure))
        return Plan(figure.gdiKind, figure.style, figure.span, figure.x1, figure.y1, figure.x2, figure.y2);
    if (DrawPlan part; steps.part(figure, part))
        return part;
    SurfaceRows rows;
    steps.cells(figure, rows);
    return CellsPlan(rows);
}

bool Never(const Figure&)
{
    return false;
}

// Everything a figure sets lies within its reach of its one-cell path.
bool OutOfReach(const Figure& f)
{
    return f.left - f.reach >= WIDTH || f.right + f.reach < 0 || f.top - f.reach >= HEIGHT ||
        f.bottom + f.reach < 0;
}

bool NothingToDraw(const Figure& f)
{
    return !f.outline && !f.fill;
}

// Lines and boxes with pens up to GDI_PEN_LIMIT go to GDI, whole or in part.
bool PenTooWideForGdi(const Figure& f)
{
    return f.span > GDI_PEN_LIMIT;
}

// Floor and ceiling of a / b, for b > 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

int64_t CeilDiv(int64_t a, int64_t b)
{
    return -FloorDiv(-a, b);
}

// Whether every cell of the Surface lies well within half the pen of the
// segment (ax, ay)-(bx, by): a stroke is convex, so its corners tell.
bool StrokeHoldsSurface(double ax, double ay, double bx, double by, int64_t pen)
{
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    bool holds = true;
    for (const double x : {0.0, WIDTH - 1.0})
        for (const double y : {0.0, HEIGHT - 1.0}) {
            const double t =
                length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0;
            holds =
                holds && std::hypot(x - ax - t * dx, y - ay - t * dy) <= static_cast<double>(pen / 2 - SLACK);
        }
    return holds;
}

// Lines.

// A pen too wide for GDI whose stroke holds the Surface. A narrower pen is
// cut along the line; where no cut serves, its cells are worked out, and come
// to the whole Surface as well when its stroke holds it.
bool LineCovers(const Figure& f)
{
    return PenTooWideForGdi(f) && StrokeHoldsSurface(f.x1, f.y1, f.x2, f.y2, f.span);
}

bool LineAsIs(const Figure& f)
{
    const auto within = [](int32_t v) { return v >= -GDI_COORD_LIMIT && v <= GDI_COORD_LIMIT; };
    return f.span <= 1 && within(f.x1) && within(f.y1) && within(f.x2) && within(f.y2);
}

// A line cut to the part that can reach the Surface, at points of the line
// itself: whole steps (sx, sy) of its direction, the smallest such, from its
// start. Both cut ends lie farther than reach from the Surface along the
// line, so no end cap shows, and the cut lies on the very line, so its edges
// (or, one cell wide, its steps and ties) are the whole line's: GDI sets the
// same cells in the Surface. The plan is Skip when the line passes farther
// than reach from the Surface. False when the pen is too wide for GDI, or the
// line's own points lie too far apart for a cut that GDI draws right.
bool CutLine(const Figure& f, DrawPlan& plan)
{
    if (PenTooWideForGdi(f))
        return false;
    const int64_t x1 = f.x1, y1 = f.y1, x2 = f.x2, y2 = f.y2, span = f.span, reach = f.reach;
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const int64_t steps = std::gcd(dx, dy);
    if (steps == 0) { // a dot within reach of the Surface
        plan = Plan(PlanKind::Line, DRAW_OUTLINE, span, x1, y1, x2, y2);
        return true;
    }
    const int64_t sx = dx / steps, sy = dy / steps;
    if (std::max(std::llabs(sx), std::llabs(sy)) > GDI_STROKE_LIMIT)
        return false;
    const int64_t square = sx * sx + sy * sy;
    // reach in the units of u and v below: |(sx, sy)| times as long.
    const int64_t far = reach * (static_cast<int64_t>(std::sqrt(static_cast<double>(square))) + 1);
    // Each corner of the Surface along the line (u) and across it (v).
    int64_t uLow = std::numeric_limits<int64_t>::max(), uHigh = std::numeric_limits<int64_t>::min();
    int64_t vLow = uLow, vHigh = uHigh;
    for (const int64_t x : {int64_t{0}, WIDTH - 1})
        for (const int64_t y : {int64_t{0}, HEIGHT - 1}) {
            const int64_t u = (x - x1) * sx + (y - y1) * sy, v = (x - x1) * sy - (y - y1) * sx;
            uLow = std::min(uLow, u);
            uHigh = std::max(uHigh, u);
            vLow = std::min(vLow, v);
            vHigh = std::max(vHigh, v);
        }
    const int64_t first = std::clamp<int64_t>(FloorDiv(uLow - far, square), 0, steps);
    const int64_t last = std::clamp<int64_t>(CeilDiv(uHigh + far, square), 0, steps);
    if (vLow > far || vHigh < -far || first >= last) {
        plan = Skip();
        return true;
    }
    const int64_t ax = x1 + first * sx, ay = y1 + first * sy, bx = x1 + last * sx, by = y1 + last * sy;
    if (std::llabs(bx - ax) + std::llabs(by - ay) > GDI_STROKE_LIMIT)
        return false;
    plan = Plan(PlanKind::Line, DRAW_OUTLINE, span, ax, ay, bx, by);
    return true;
}

// The exact cells of a one-cell line, or those within half the pen of the
// segment.
void LineCells(const Figure& f, SurfaceRows& rows)
{
    if (f.span <= 1)
        AddLineCells(f.x1, f.y1, f.x2, f.y2, rows);
    else
        AddStrokeCells(f.x1, f.y1, f.x2, f.y2, f.span, f.top - f.reach, f.bottom + f.reach, rows);
}

// Boxes: a box within reach goes to GDI, its far edges moved in, unless its
// pen is too wide.

// The Surface lies in the hollow of a ring, out of its pen's reach.
bool InHollow(const Figure& f)
{
    return !f.fill && f.left + f.reach < 0 && f.right - f.reach >= WIDTH && f.top + f.reach < 0 &&
        f.bottom - f.reach >= HEIGHT;
}

bool BoxMisses(const Figure& f)
{
    return NothingToDraw(f) || OutOfReach(f) || InHollow(f);
}

bool BoxCovers(const Figure& f)
{
    const double x0 = static_cast<double>(f.left), y0 = static_cast<double>(f.top);
    const double x1 = static_cast<double>(f.right), y1 = static_cast<double>(f.bottom);
    return PenTooWideForGdi(f) &&
        (StrokeHoldsSurface(x0, y0, x1, y0, f.span) || StrokeHoldsSurface(x0, y1, x1, y1, f.span) ||
            StrokeHoldsSurface(x0, y0, x0, y1, f.span) || StrokeHoldsSurface(x1, y0, x1, y1, f.span));
}

// An edge farther out than the pen reaches can move to just beyond that
// reach: the rows and columns it bounds inside the Surface stay the same.
bool BoxEdgesMovedIn(const Figure& f, DrawPlan& plan)
{
    if (PenTooWideForGdi(f))
        return false;
    const auto moved = [&f](int64_t edge, int64_t size) {
        return std::clamp<int64_t>(edge, -f.reach, size + f.reach);
    };
    plan = Plan(PlanKind::Box, f.style, f.span, moved(f.left, WIDTH), moved(f.top, HEIGHT),
        moved(f.right + 1, WIDTH), moved(f.bottom + 1, HEIGHT));
    return true;
}

void BoxCells(const Figure& f, SurfaceRows& rows)
{
    AddRingCells(static_cast<double>(f.left), static_cast<double>(f.top), static_cast<double>(f.right),
        static_cast<double>(f.bottom), f.span, f.fill, rows);
}

// Ellipses.

// Wine draws an ellipse two cells thin or less as its box; the tests of an
// ellipse's path below take it to be wider.
bool Thin(const Figure& f)
{
    return f.right - f.left <= 1 || f.bottom - f.top <= 1;
}

// Up to these sizes and pens GDI draws an ellipse right and in good time.
bool EllipseGdiTakes(const Figure& f)
{
    return f.right - f.left + 1 <= GDI_ELLIPSE_SIZE_LIMIT && f.bottom - f.top + 1 <= GDI_ELLIPSE_SIZE_LIMIT &&
        f.span <= GDI_ELLIPSE_PEN_LIMIT;
}

double Square(double v)
{
    return v * v;
}

// Where the Surface's point nearest the path's centre lies against the
// ellipse of that centre with semi-axes ex, ey: 1 on it, less inside it.
double Nearest(const EllipsePath& path, double ex, double ey)
{
    return Square((std::clamp(path.cx, 0.0, WIDTH - 1.0) - path.cx) / ex) +
        Square((std::clamp(path.cy, 0.0, HEIGHT - 1.0) - path.cy) / ey);
}

// Scaled by 1 + m / (its lesser semi-axis) an ellipse holds every point
// within m of it: a cheap test of the Surface against the whole figure.
bool BeyondPathReach(const Figure& f, const EllipsePath& path)
{
    return Nearest(path, path.ex, path.ey) >=
        Square(1 + static_cast<double>(f.reach) / std::min(path.ex, path.ey));
}

// How far from its one-cell path the pen sets every cell.
double SurelyCovered(const Figure& f)
{
    return static_cast<double>(f.span) / 2 - static_cast<double>(SLACK);
}

// Inside the path the depth is a concave function, outside it the distance a
// convex one: each is tested at the Surface's corners.
struct CornersAgainstPath {
    bool deep; // all inside the path, out of the pen's reach
    bool near; // all inside the path or well within half the pen of it
};

CornersAgainstPath Corners(const Figure& f, const EllipsePath& path)
{
    const double cover = SurelyCovered(f);
    CornersAgainstPath corners = {true, f.outline && cover > 0};
    for (const double x : {0.0, WIDTH - 1.0})
        for (const double y : {0.0, HEIGHT - 1.0}) {
            const bool inside = Square((x - path.cx) / path.ex) + Square((y - path.cy) / path.ey) < 1;
            const double distance = PathDistance(path, x, y);
            corners.deep = corners.deep && inside && distance >= static_cast<double>(f.reach);
            corners.near = corners.near && (inside || distance <= cover);
        }
    return corners;
}

// Every point deeper than half the pen inside the path lies in the ellipse
// with semi-axes that much shorter: the pen leaves no hollow in the Surface
// when that ellipse is empty or misses it.
bool NoHollowInView(const Figure& f, const EllipsePath& path)
{
    const double cover = SurelyCovered(f);
    return cover >= std::min(path.ex, path.ey) || Nearest(path, path.ex - cover, path.ey - cover) >= 1;
}

EllipsePath PathOf(const Figure& f)
{
    return PathOfBox(f.left, f.top, f.right, f.bottom);
}

bool EllipseMisses(const Figure& f)
{
    if (NothingToDraw(f) || OutOfReach(f))
        return true;
    if (Thin(f))
        return false;
    const EllipsePath path = PathOf(f);
    return BeyondPathReach(f, path) || (!f.fill && Corners(f, path).deep);
}

bool EllipseCovers(const Figure& f)
{
    if (Thin(f))
        return false;
    const EllipsePath path = PathOf(f);
    const CornersAgainstPath corners = Corners(f, path);
    return (f.fill && corners.deep) || (corners.near && NoHollowInView(f, path));
}

// One too large for GDI, yet two cells thin or less, is its box.
bool ThinEllipseAsBox(const Figure& f, DrawPlan& plan)
{
    if (!Thin(f))
        return false;
    plan = PlanBox(f.x1, f.y1, f.x2, f.y2, f.style, f.penWidth);
    return true;
}

void EllipseCells(const Figure& f, SurfaceRows& rows)
{
    AddEllipseCells(PathOf(f), f.span, f.outline, f.fill, f.top - f.reach, f.bottom + f.reach, rows);
}

// Each kind's steps, in PlanFigure's order: misses, covers, as it is, a part
// or another figure, its cells.
constexpr PlanSteps LINE_STEPS = {OutOfReach, LineCovers, LineAsIs, CutLine, LineCells};
constexpr PlanSteps BOX_STEPS = {BoxMisses, BoxCovers, Never, BoxEdgesMovedIn, BoxCells};
constexpr PlanSteps ELLIPSE_STEPS = {
    EllipseMisses, EllipseCovers, EllipseGdiTakes, ThinEllipseAsBox, EllipseCells};

} // namespace

int64_t PenSpan(int32_t width)
{
    return std::llabs(static_cast<int64_t>(width));
}

DrawPlan PlanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t penWidth)
{
    return PlanFigure(LineFigure(x1, y1, x2, y2, penWidth), LINE_STEPS);
}

DrawPlan PlanBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth)
{
    return PlanFigure(BoxFigure(PlanKind::Box, left, top, right, bottom, style, penWidth), BOX_STEPS);
}

DrawPlan PlanEllipse(
    int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth)
{
    return PlanFigure(BoxFigure(PlanKind::Ellipse, left, top, right, bottom, style, penWidth), ELLIPSE_STEPS);
}

bool FigureOutsideSurface(
    PlanKind kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, int32_t penWidth)
{
    Figure figure = kind == PlanKind::Line ? LineFigure(x1, y1, x2, y2, penWidth)
                                           : BoxFigure(kind, x1, y1, x2, y2, style, penWidth);
    // A pen of one cell sets no cell beside its path: the slack that keeps
    // the plans safe from GDI's rounding is for wider pens. A box of no width
    // or height is empty wherever it is, and outside only if its place is.
    if (figure.span <= 1)
        figure.reach = 0;
    figure.right = std::max(figure.right, figure.left);
    figure.bottom = std::max(figure.bottom, figure.top);
    if (OutOfReach(figure))
        return true;
    const DrawPlan plan = kind == PlanKind::Line ? PlanLine(x1, y1, x2, y2, penWidth)
        : kind == PlanKind::Box                  ? PlanBox(x1, y1, x2, y2, style, penWidth)
                                                 : PlanEllipse(x1, y1, x2, y2, style, penWidth);
    return plan.kind == PlanKind::Skip;
}
