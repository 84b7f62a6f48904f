// Keeps what the primitives hand to GDI inside the range where both Windows
// and Wine draw it right and fast, without changing the cells that land in
// the Surface.
#include "draw/draw_bounds.h"

#include <algorithm>
#include <array>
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

// The cells of one row: from..to, less holeFrom..holeTo.
struct RowCells {
    int64_t from = 1, to = 0, holeFrom = 1, holeTo = 0;
};
using Rows = std::array<RowCells, SURFACE_HEIGHT>;

// Widens the row's cells to take in from..to.
void Cover(RowCells& row, int64_t from, int64_t to)
{
    if (from > to)
        return;
    const bool empty = row.from > row.to;
    row.from = empty ? from : std::min(row.from, from);
    row.to = empty ? to : std::max(row.to, to);
}

// The rows inside the Surface as rectangles, alike rows next to each other
// merged into one band.
DrawPlan CellsPlan(const Rows& rows)
{
    DrawPlan plan;
    plan.style = DRAW_FILL;
    size_t band = 0; // the first rectangle of the last band
    for (int64_t y = 0; y < HEIGHT; ++y) {
        const RowCells& row = rows[y];
        const int64_t from = std::max<int64_t>(row.from, 0), to = std::min(row.to, WIDTH - 1);
        std::array<CellRect, 2> spans;
        size_t count = 0;
        const auto add = [&](int64_t a, int64_t b) {
            if (a <= b)
                spans[count++] = {static_cast<int32_t>(a), static_cast<int32_t>(y),
                    static_cast<int32_t>(b + 1), static_cast<int32_t>(y + 1)};
        };
        add(from, std::min(to, row.holeFrom > row.holeTo ? to : row.holeFrom - 1));
        if (row.holeFrom <= row.holeTo)
            add(std::max(from, row.holeTo + 1), to);
        const size_t size = plan.cells.size();
        bool same = count > 0 && size - band == count && plan.cells[band].bottom == y;
        for (size_t i = 0; same && i < count; ++i)
            same = plan.cells[band + i].left == spans[i].left && plan.cells[band + i].right == spans[i].right;
        if (same) {
            for (size_t i = band; i < size; ++i)
                ++plan.cells[i].bottom;
            continue;
        }
        band = size;
        plan.cells.insert(
            plan.cells.end(), spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(count));
    }
    plan.kind = plan.cells.empty() ? PlanKind::Skip : PlanKind::Cells;
    return plan;
}

DrawPlan WholeSurface()
{
    Rows rows;
    rows.fill({0, WIDTH - 1});
    return CellsPlan(rows);
}

// The exact cells of a one-cell line, end point left out: one cell per unit
// step along the major axis, the minor coordinate that of the ideal line
// rounded to the nearest cell, and an exact half to the smaller coordinate
// (the upper cell of a flat line, the left of a steep one) whichever way the
// line runs. That is the diamond convention GDI documents, and Wine's GDI
// draws it so at every length within the limit: a line beyond the limit
// covers the cells that the same line within it would. 64-bit unsigned
// arithmetic holds every product.
void AddLineRows(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Rows& rows)
{
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (steps == 0)
        return;
    const int64_t major1 = xMajor ? x1 : y1, minor1 = xMajor ? y1 : x1;
    const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t minorStep = minorDelta < 0 ? -1 : 1;
    const uint64_t minorSpan = static_cast<uint64_t>(std::llabs(minorDelta));
    const int64_t majorSize = xMajor ? WIDTH : HEIGHT;

    // The steps whose major coordinate lies inside the Surface.
    const int64_t first = std::max<int64_t>(majorStep > 0 ? -major1 : major1 - (majorSize - 1), 0);
    const int64_t last = std::min<int64_t>(majorStep > 0 ? majorSize - 1 - major1 : major1, steps - 1);
    for (int64_t i = first; i <= last; ++i) {
        const uint64_t product = minorSpan * static_cast<uint64_t>(i);
        const uint64_t whole = product / static_cast<uint64_t>(steps);
        const uint64_t twice = 2 * (product % static_cast<uint64_t>(steps)),
                       span = static_cast<uint64_t>(steps);
        // The offset's magnitude grows at a half exactly when the minor
        // coordinate falls, which takes the tie to the smaller coordinate.
        const bool up = twice > span || (twice == span && minorStep < 0);
        const int64_t minor = minor1 + minorStep * static_cast<int64_t>(whole + (up ? 1 : 0));
        const int64_t major = major1 + majorStep * i;
        const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT)
            continue;
        Cover(rows[y], x, x);
    }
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

// A line cut to the part that can reach the Surface, at points of the line
// itself: whole steps (sx, sy) of its direction, the smallest such, from its
// start. Both cut ends lie farther than reach from the Surface along the
// line, so no end cap shows, and the cut lies on the very line, so its edges
// (or, one cell wide, its steps and ties) are the whole line's: GDI sets the
// same cells in the Surface. The plan is Skip when the line passes farther
// than reach from the Surface. False when the line's own points lie too far
// apart for a cut that GDI draws right.
bool CutLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t span, int64_t reach, DrawPlan& plan)
{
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

// Narrows lo..hi to the x with low <= k x + c <= high.
void Narrow(double k, double c, double low, double high, double& lo, double& hi)
{
    if (k == 0) {
        if (c < low || c > high)
            hi = -INFINITY;
        return;
    }
    const double a = (low - c) / k, b = (high - c) / k;
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
}

// Row y of the inside that GDI fills for the ellipse path with centre
// (cx, cy) and semi-axes ex, ey: out to where the path crosses the row's edge
// nearer the centre, and at least to the cell nearest to where it crosses the
// row's middle. Empty when from > to.
std::pair<int64_t, int64_t> EllipseRow(double y, double cx, double cy, double ex, double ey)
{
    const double v = std::fabs(y - cy), edge = std::max(v - 0.5, 0.0);
    if (edge > ey)
        return {1, 0};
    const double across = ex * std::sqrt(1 - (edge / ey) * (edge / ey));
    int64_t from = static_cast<int64_t>(std::ceil(cx - across)),
            to = static_cast<int64_t>(std::floor(cx + across));
    if (v <= ey) {
        const double middle = ex * std::sqrt(1 - (v / ey) * (v / ey));
        from = std::min(from, static_cast<int64_t>(std::floor(cx - middle + 0.5)));
        to = std::max(to, static_cast<int64_t>(std::ceil(cx + middle - 0.5)));
    }
    return {from, to};
}

// A cell exactly half the pen from a stroke's path is covered on the side of
// smaller coordinates only, as GDI draws wide strokes along the axes: each
// cell is tested a hair toward larger coordinates.
constexpr double NUDGE = 1.0 / 1024;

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

// Row y of a wide stroke along the segment (ax, ay)-(bx, by): the band within
// half the pen of the segment, and its round ends, which GDI draws as its own
// ellipse of the pen's square around each end (w / 2 cells, rounded down,
// before the end in x and y).
void AddStrokeRow(double y, double ax, double ay, double bx, double by, int64_t pen, RowCells& row)
{
    const double shift = pen % 2 == 0 ? 0.5 : 0.0, radius = static_cast<double>(pen - 1) / 2;
    for (const auto& [px, py] : {std::pair{ax, ay}, std::pair{bx, by}}) {
        const auto [from, to] = EllipseRow(y, px - shift, py - shift, radius, radius);
        Cover(row, from, to);
    }
    // Points whose foot falls on the segment and lie within half the pen of
    // its line, in x relative to ax.
    const double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy), h = static_cast<double>(pen) / 2;
    const double nudged = y + NUDGE - ay;
    double lo = -INFINITY, hi = INFINITY;
    Narrow(dx, nudged * dy, 0, length * length, lo, hi);
    Narrow(dy, -nudged * dx, -h * length, h * length, lo, hi);
    if (length > 0 && lo <= hi)
        Cover(row, static_cast<int64_t>(std::ceil(ax + lo - NUDGE)),
            static_cast<int64_t>(std::floor(ax + hi - NUDGE)));
}

// Distance from (x, y) to the ellipse path with centre (cx, cy) and
// semi-axes ex, ey, by bisection on the foot point's parameter.
double PathDistance(double cx, double cy, double ex, double ey, double x, double y)
{
    const bool wide = ex >= ey;
    const double e0 = wide ? ex : ey, e1 = wide ? ey : ex;
    const double u = std::fabs(wide ? x - cx : y - cy), v = std::fabs(wide ? y - cy : x - cx);
    if (v > 0) {
        if (u > 0) {
            const double z0 = u / e0, z1 = v / e1, ratio = (e0 / e1) * (e0 / e1);
            const double g = z0 * z0 + z1 * z1 - 1;
            if (g != 0) {
                const double n0 = ratio * z0;
                double lo = z1 - 1, hi = g < 0 ? 0 : std::hypot(n0, z1) - 1, s = 0;
                for (int i = 0; i < 200; ++i) {
                    s = (lo + hi) / 2;
                    if (s == lo || s == hi)
                        break;
                    const double r0 = n0 / (s + ratio), r1 = z1 / (s + 1);
                    const double f = r0 * r0 + r1 * r1 - 1;
                    if (f > 0)
                        lo = s;
                    else if (f < 0)
                        hi = s;
                    else
                        break;
                }
                const double x = ratio * u / (s + ratio), y = v / (s + 1);
                return std::hypot(x - u, y - v);
            }
            return 0;
        }
        return std::fabs(v - e1);
    }
    const double numer = e0 * u, denom = e0 * e0 - e1 * e1;
    if (numer < denom) {
        const double x = e0 * (numer / denom);
        const double y = e1 * std::sqrt(std::max(0.0, 1 - (x / e0) * (x / e0)));
        return std::hypot(x - u, y);
    }
    return std::fabs(u - e0);
}

// The last x in lo..hi for which fits holds, given that it holds up to some
// x and not beyond; lo - 1 when it does not hold at lo.
template <typename Fits> int64_t LastFitting(int64_t lo, int64_t hi, Fits fits)
{
    while (lo <= hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (fits(mid))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return hi;
}

// Row y of the cells within h of the ellipse path with centre (cx, cy) and
// semi-axes ex, ey (twiceCx = 2 cx), and of its inside when filled. Along a
// row from the centre outward the distance to the path falls until the row
// crosses it and grows beyond, so each side of the crossing is found by
// bisection, over the cells of the right half that are, or mirror, cells of
// the Surface.
void AddEllipseStrokeRow(
    double y, int64_t twiceCx, double cy, double ex, double ey, double h, bool fill, RowCells& row)
{
    const double cx = static_cast<double>(twiceCx) / 2, v = std::fabs(y - cy);
    const int64_t centre = static_cast<int64_t>(std::ceil(cx));
    int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
    for (const auto& [from, to] :
        {std::pair{int64_t{0}, WIDTH - 1}, std::pair{twiceCx - (WIDTH - 1), twiceCx}})
        if (std::max(from, centre) <= to) {
            lo = std::min(lo, std::max(from, centre));
            hi = std::max(hi, to);
        }
    const auto within = [&](int64_t x) {
        return PathDistance(cx, cy, ex, ey, static_cast<double>(x), y) <= h;
    };
    const int64_t cross =
        v < ey ? static_cast<int64_t>(std::ceil(cx + ex * std::sqrt(1 - (v / ey) * (v / ey)))) : centre;
    const int64_t outer = LastFitting(std::max(cross, lo), hi, within);
    const int64_t inner =
        LastFitting(std::max(centre, lo), std::min(cross - 1, hi), [&](int64_t x) { return !within(x); }) + 1;
    if (lo > hi || inner > outer)
        return;
    row.from = twiceCx - outer;
    row.to = outer;
    if (!fill) {
        row.holeFrom = twiceCx - inner + 1;
        row.holeTo = inner - 1;
    }
}

} // namespace

int64_t PenSpan(int32_t width)
{
    return std::llabs(static_cast<int64_t>(width));
}

DrawPlan PlanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t penWidth)
{
    const int64_t span = PenSpan(penWidth);
    const auto within = [](int32_t v) { return v >= -GDI_COORD_LIMIT && v <= GDI_COORD_LIMIT; };
    if (span <= 1 && within(x1) && within(y1) && within(x2) && within(y2))
        return Plan(PlanKind::Line, DRAW_OUTLINE, span, x1, y1, x2, y2);
    const int64_t reach = span / 2 + SLACK;
    const int64_t top = std::min(y1, y2) - reach, bottom = std::max(y1, y2) + reach;
    if (std::min(x1, x2) - reach >= WIDTH || std::max(x1, x2) + reach < 0 || top >= HEIGHT || bottom < 0)
        return Skip();
    DrawPlan cut;
    if (span <= GDI_PEN_LIMIT && CutLine(x1, y1, x2, y2, span, reach, cut))
        return cut;
    // A line whose points lie too far apart, or a pen too wide for GDI: the
    // exact cells of a one-cell line, or those within half the pen of the
    // segment.
    if (span > 1 && StrokeHoldsSurface(x1, y1, x2, y2, span))
        return WholeSurface();
    Rows rows;
    if (span <= 1)
        AddLineRows(x1, y1, x2, y2, rows);
    else
        for (int64_t y = std::max<int64_t>(top, 0); y <= std::min(bottom, HEIGHT - 1); ++y)
            AddStrokeRow(static_cast<double>(y), x1, y1, x2, y2, span, rows[y]);
    return CellsPlan(rows);
}

DrawPlan PlanBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth)
{
    const bool outline = (style & DRAW_OUTLINE) != 0, fill = (style & DRAW_FILL) != 0;
    if (!outline && !fill)
        return Skip();
    int64_t l = std::min(left, right), r = std::max(left, right);
    int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    const int64_t span = outline ? PenSpan(penWidth) : 0;
    // Everything lies within reach of the one-cell ring l..r - 1, t..b - 1.
    const int64_t reach = span / 2 + SLACK;
    if (l - reach >= WIDTH || r - 1 + reach < 0 || t - reach >= HEIGHT || b - 1 + reach < 0)
        return Skip();
    if (!fill && l + reach < 0 && r - 1 - reach >= WIDTH && t + reach < 0 && b - 1 - reach >= HEIGHT)
        return Skip(); // the Surface lies in the hollow
    if (span <= GDI_PEN_LIMIT) {
        // An edge farther out than the pen reaches can move to just beyond that
        // reach: the rows and columns it bounds inside the Surface stay the same.
        l = std::clamp<int64_t>(l, -reach, WIDTH + reach);
        r = std::clamp<int64_t>(r, -reach, WIDTH + reach);
        t = std::clamp<int64_t>(t, -reach, HEIGHT + reach);
        b = std::clamp<int64_t>(b, -reach, HEIGHT + reach);
        return Plan(PlanKind::Box, style, span, l, t, r, b);
    }
    // A pen too wide for GDI: the four strokes along the one-cell ring's
    // sides, as GDI draws a wide box, and between the left and right ones the
    // inside when filled.
    const double x0 = static_cast<double>(l), y0 = static_cast<double>(t);
    const double x1 = static_cast<double>(r - 1), y1 = static_cast<double>(b - 1);
    if (StrokeHoldsSurface(x0, y0, x1, y0, span) || StrokeHoldsSurface(x0, y1, x1, y1, span) ||
        StrokeHoldsSurface(x0, y0, x0, y1, span) || StrokeHoldsSurface(x1, y0, x1, y1, span))
        return WholeSurface();
    Rows rows;
    for (int64_t y = 0; y < HEIGHT; ++y) {
        const double row = static_cast<double>(y);
        RowCells across, left, right;
        AddStrokeRow(row, x0, y0, x1, y0, span, across);
        AddStrokeRow(row, x0, y1, x1, y1, span, across);
        AddStrokeRow(row, x0, y0, x0, y1, span, left);
        AddStrokeRow(row, x1, y0, x1, y1, span, right);
        RowCells& cells = rows[y];
        for (const RowCells& part : {across, left, right})
            Cover(cells, part.from, part.to);
        if (!fill && across.from > across.to && left.to + 1 < right.from) {
            cells.holeFrom = left.to + 1;
            cells.holeTo = right.from - 1;
        }
    }
    return CellsPlan(rows);
}

DrawPlan PlanEllipse(
    int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth)
{
    const bool outline = (style & DRAW_OUTLINE) != 0, fill = (style & DRAW_FILL) != 0;
    if (!outline && !fill)
        return Skip();
    const int64_t l = std::min(left, right), r = std::max(left, right);
    const int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    const int64_t span = outline ? PenSpan(penWidth) : 0;
    const int64_t reach = span / 2 + SLACK;
    if (l - reach >= WIDTH || r - 1 + reach < 0 || t - reach >= HEIGHT || b - 1 + reach < 0)
        return Skip();
    const int64_t width = r - l, height = b - t;
    const bool small =
        width <= GDI_ELLIPSE_SIZE_LIMIT && height <= GDI_ELLIPSE_SIZE_LIMIT && span <= GDI_ELLIPSE_PEN_LIMIT;
    const DrawPlan direct = Plan(PlanKind::Ellipse, style, span, left, top, right, bottom);
    // Wine draws an ellipse two cells thin or less as its box.
    if (width <= 2 || height <= 2)
        return small ? direct : PlanBox(left, top, right, bottom, style, penWidth);

    // The outline's path runs through the centres of the box's outermost
    // cells; what GDI sets lies within a cell of it, or of its inside.
    const int64_t twiceCx = l + r - 1;
    const double cx = static_cast<double>(twiceCx) / 2, cy = static_cast<double>(t + b - 1) / 2;
    const double ex = static_cast<double>(width - 1) / 2, ey = static_cast<double>(height - 1) / 2;
    const double h = static_cast<double>(span) / 2;
    // Scaled by 1 + m / (its lesser semi-axis) an ellipse holds every point
    // within m of it: a cheap test of the Surface against the whole figure.
    const auto square = [](double v) { return v * v; };
    const double least = square((std::clamp(cx, 0.0, WIDTH - 1.0) - cx) / ex) +
        square((std::clamp(cy, 0.0, HEIGHT - 1.0) - cy) / ey);
    if (least >= square(1 + static_cast<double>(reach) / std::min(ex, ey)))
        return Skip();
    // Inside the path the depth is a concave function, outside it the
    // distance a convex one: each is tested at the Surface's corners.
    const double cover = h - static_cast<double>(SLACK);
    bool deep = true, near = outline && cover > 0;
    for (const double x : {0.0, WIDTH - 1.0})
        for (const double y : {0.0, HEIGHT - 1.0}) {
            const bool inside = square((x - cx) / ex) + square((y - cy) / ey) < 1;
            const double distance = PathDistance(cx, cy, ex, ey, x, y);
            deep = deep && inside && distance >= static_cast<double>(reach);
            near = near && (inside || distance <= cover);
        }
    if (deep)
        return fill ? WholeSurface() : Skip();
    // Every point deeper than h inside the path lies in the ellipse with
    // semi-axes h shorter.
    if (near &&
        (cover >= std::min(ex, ey) ||
            square((std::clamp(cx, 0.0, WIDTH - 1.0) - cx) / (ex - cover)) +
                    square((std::clamp(cy, 0.0, HEIGHT - 1.0) - cy) / (ey - cover)) >=
                1))
        return WholeSurface();
    if (small)
        return direct;

    Rows rows;
    for (int64_t y = std::max<int64_t>(t - reach, 0); y <= std::min(b - 1 + reach, HEIGHT - 1); ++y) {
        const double row = static_cast<double>(y);
        RowCells& cells = rows[y];
        if (outline && span >= 2) {
            AddEllipseStrokeRow(row, twiceCx, cy, ex, ey, h, fill, cells);
            continue;
        }
        const auto [from, to] = EllipseRow(row, cx, cy, ex, ey);
        Cover(cells, from, to);
        if (fill)
            continue;
        // A one-cell outline: the inside's cells next to a cell outside it.
        const auto [upFrom, upTo] = EllipseRow(row - 1, cx, cy, ex, ey);
        const auto [downFrom, downTo] = EllipseRow(row + 1, cx, cy, ex, ey);
        if (upFrom <= upTo && downFrom <= downTo) {
            cells.holeFrom = std::max({from + 1, upFrom, downFrom});
            cells.holeTo = std::min({to - 1, upTo, downTo});
        }
    }
    return CellsPlan(rows);
}
