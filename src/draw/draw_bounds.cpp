// Keeps what the primitives hand to GDI inside the range where both Windows
// and Wine draw it right, without changing the cells of a one-cell line or a
// clamped box in the Surface.
#include "draw/draw_bounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "sim/world.h"

namespace {

constexpr int64_t WIDTH = SURFACE_WIDTH;
constexpr int64_t HEIGHT = SURFACE_HEIGHT;

bool AllWithin(std::initializer_list<int64_t> values, int64_t limit)
{
    return std::all_of(
        values.begin(), values.end(), [limit](int64_t v) { return v >= -limit && v <= limit; });
}

DrawPlan Direct(int32_t style, int64_t penWidth, int64_t a, int64_t b, int64_t c, int64_t d)
{
    DrawPlan plan;
    plan.kind = PlanKind::Direct;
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
    DrawPlan plan;
    plan.kind = PlanKind::Skip;
    return plan;
}

DrawPlan RunsPlan()
{
    DrawPlan plan;
    plan.kind = PlanKind::Runs;
    plan.style = DRAW_OUTLINE;
    plan.penWidth = 0;
    return plan;
}

// The exact cells of a one-cell line, end point left out, as runs inside the
// Surface: one cell per unit step along the major axis, the minor coordinate
// that of the ideal line rounded to the nearest cell, and an exact half to the
// smaller coordinate (the upper cell of a flat line, the left of a steep one)
// whichever way the line runs. That is the diamond convention GDI documents,
// and Wine's GDI draws it so at every length within the limit: a line beyond
// the limit covers the cells that the same line within it would.
// 64-bit unsigned arithmetic holds every product.
void AddLineRuns(int64_t x1, int64_t y1, int64_t x2, int64_t y2, std::vector<Segment>& runs)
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
    const int64_t majorSize = xMajor ? WIDTH : HEIGHT, minorSize = xMajor ? HEIGHT : WIDTH;

    // The steps whose major coordinate lies inside the Surface.
    int64_t first = majorStep > 0 ? -major1 : major1 - (majorSize - 1);
    int64_t last = majorStep > 0 ? majorSize - 1 - major1 : major1;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);

    bool open = false;
    int64_t runMinor = 0, runFrom = 0, runTo = 0;
    const auto close = [&] {
        if (!open)
            return;
        const int32_t lo = static_cast<int32_t>(std::min(runFrom, runTo));
        const int32_t hi = static_cast<int32_t>(std::max(runFrom, runTo)) + 1;
        const int32_t m = static_cast<int32_t>(runMinor);
        runs.push_back(xMajor ? Segment{lo, m, hi, m} : Segment{m, lo, m, hi});
        open = false;
    };
    for (int64_t i = first; i <= last; ++i) {
        const uint64_t product = minorSpan * static_cast<uint64_t>(i);
        const uint64_t whole = product / static_cast<uint64_t>(steps);
        const uint64_t rest = product % static_cast<uint64_t>(steps);
        // The offset's magnitude grows at a half exactly when the minor
        // coordinate falls, which takes the tie to the smaller coordinate.
        const uint64_t twice = 2 * rest, span = static_cast<uint64_t>(steps);
        const bool up = twice > span || (twice == span && minorStep < 0);
        const int64_t offset = static_cast<int64_t>(whole + (up ? 1 : 0));
        const int64_t minor = minor1 + minorStep * offset;
        const int64_t major = major1 + majorStep * i;
        if (minor < 0 || minor >= minorSize) {
            close();
            continue;
        }
        if (open && minor == runMinor) {
            runTo = major;
            continue;
        }
        close();
        open = true;
        runMinor = minor;
        runFrom = runTo = major;
    }
    close();
}

// Runs of the Surface cells whose centres the predicate covers, row by row,
// within the cell rectangle [x0, x1] x [y0, y1] already clipped to the Surface.
template <typename Covered>
void AddCellRuns(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Covered covered, std::vector<Segment>& runs)
{
    for (int64_t y = y0; y <= y1; ++y) {
        int64_t from = -1;
        for (int64_t x = x0; x <= x1 + 1; ++x) {
            const bool in = x <= x1 && covered(static_cast<double>(x), static_cast<double>(y));
            if (in && from < 0)
                from = x;
            if (!in && from >= 0) {
                runs.push_back({static_cast<int32_t>(from), static_cast<int32_t>(y), static_cast<int32_t>(x),
                    static_cast<int32_t>(y)});
                from = -1;
            }
        }
    }
}

// The part of the Surface that a figure within the box [left, right] x
// [top, bottom] widened by reach can touch; false when it touches none.
bool SurfaceWindow(double left, double top, double right, double bottom, double reach, int64_t window[4])
{
    const double x0 = std::max(std::ceil(left - reach), 0.0), y0 = std::max(std::ceil(top - reach), 0.0);
    const double x1 = std::min(std::floor(right + reach), WIDTH - 1.0);
    const double y1 = std::min(std::floor(bottom + reach), HEIGHT - 1.0);
    if (x0 > x1 || y0 > y1)
        return false;
    window[0] = static_cast<int64_t>(x0);
    window[1] = static_cast<int64_t>(y0);
    window[2] = static_cast<int64_t>(x1);
    window[3] = static_cast<int64_t>(y1);
    return true;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Distance from (u, v), u, v >= 0, to the ellipse x^2/e0^2 + y^2/e1^2 = 1
// with e0 >= e1 > 0, by bisection on the foot point's parameter.
double EllipseCurveDistance(double e0, double e1, double u, double v)
{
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

} // namespace

int64_t PenSpan(int32_t width)
{
    return std::llabs(static_cast<int64_t>(width));
}

DrawPlan PlanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t penWidth)
{
    const int64_t span = PenSpan(penWidth);
    if (AllWithin({x1, y1, x2, y2}, GDI_COORD_LIMIT) && span <= GDI_PEN_LIMIT)
        return Direct(DRAW_OUTLINE, span, x1, y1, x2, y2);
    DrawPlan plan = RunsPlan();
    if (span <= 1) {
        AddLineRuns(x1, y1, x2, y2, plan.runs);
        return plan;
    }
    // A wide stroke: every cell within half the width of the segment, which
    // also gives the round ends.
    const double h = static_cast<double>(span) / 2;
    int64_t w[4];
    if (!SurfaceWindow(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), h, w))
        return Skip();
    const double ax = x1, ay = y1, bx = x2, by = y2;
    AddCellRuns(
        w[0], w[1], w[2], w[3],
        [&](double x, double y) { return SegmentDistance(x, y, ax, ay, bx, by) <= h; }, plan.runs);
    return plan;
}

DrawPlan PlanBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth)
{
    const bool outline = (style & DRAW_OUTLINE) != 0, fill = (style & DRAW_FILL) != 0;
    const int64_t span = PenSpan(penWidth);
    if (AllWithin({left, top, right, bottom}, GDI_COORD_LIMIT) && span <= GDI_PEN_LIMIT)
        return Direct(style, span, left, top, right, bottom);
    if (!outline && !fill)
        return Skip();
    int64_t l = std::min<int64_t>(left, right), r = std::max<int64_t>(left, right);
    int64_t t = std::min<int64_t>(top, bottom), b = std::max<int64_t>(top, bottom);
    if (!outline || span <= GDI_PEN_LIMIT) {
        // An edge farther out than the pen reaches can move to just beyond that
        // reach: the rows and columns it bounds inside the Surface stay the same.
        const int64_t reach = (outline ? span / 2 : 0) + 4;
        l = std::clamp<int64_t>(l, -reach, WIDTH + reach);
        r = std::clamp<int64_t>(r, -reach, WIDTH + reach);
        t = std::clamp<int64_t>(t, -reach, HEIGHT + reach);
        b = std::clamp<int64_t>(b, -reach, HEIGHT + reach);
        return Direct(style, span, l, t, r, b);
    }
    // A pen too wide for GDI: cells within half its width of the box's
    // one-cell ring, and the inside when filled.
    const double h = static_cast<double>(span) / 2;
    const double x0 = static_cast<double>(l), y0 = static_cast<double>(t);
    const double x1 = static_cast<double>(r - 1), y1 = static_cast<double>(b - 1);
    int64_t w[4];
    if (!SurfaceWindow(x0, y0, x1, y1, h, w))
        return Skip();
    DrawPlan plan = RunsPlan();
    AddCellRuns(
        w[0], w[1], w[2], w[3],
        [&](double x, double y) {
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            if (inside)
                return fill || std::min({x - x0, x1 - x, y - y0, y1 - y}) <= h;
            const double ox = std::max({x0 - x, 0.0, x - x1}), oy = std::max({y0 - y, 0.0, y - y1});
            return std::hypot(ox, oy) <= h;
        },
        plan.runs);
    return plan;
}

DrawPlan PlanEllipse(
    int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth)
{
    const bool outline = (style & DRAW_OUTLINE) != 0, fill = (style & DRAW_FILL) != 0;
    const int64_t span = PenSpan(penWidth);
    const int64_t width = std::llabs(static_cast<int64_t>(right) - left);
    const int64_t height = std::llabs(static_cast<int64_t>(bottom) - top);
    if (AllWithin({left, top, right, bottom}, GDI_COORD_LIMIT) && width <= GDI_ELLIPSE_SIZE_LIMIT &&
        height <= GDI_ELLIPSE_SIZE_LIMIT && (!outline || span <= GDI_ELLIPSE_PEN_LIMIT))
        return Direct(style, span, left, top, right, bottom);
    if (!outline && !fill)
        return Skip();
    // The ellipse through the outermost cells of the box, like GDI's: centre
    // and semi-axes in cell coordinates; a pen covers half its width around it.
    const double l = std::min(left, right), r = std::max(left, right) - 1.0;
    const double t = std::min(top, bottom), b = std::max(top, bottom) - 1.0;
    const double h = outline ? std::max(static_cast<double>(span), 1.0) / 2 : 0;
    int64_t w[4];
    if (!SurfaceWindow(l, t, r, b, h, w))
        return Skip();
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const double ax = std::max((r - l) / 2, 0.0), ay = std::max((b - t) / 2, 0.0);
    const bool wide = ax >= ay;
    const double e0 = wide ? ax : ay, e1 = wide ? ay : ax;
    DrawPlan plan = RunsPlan();
    AddCellRuns(
        w[0], w[1], w[2], w[3],
        [&](double x, double y) {
            const double u = std::fabs(x - cx), v = std::fabs(y - cy);
            const double p = wide ? u : v, q = wide ? v : u;
            if (e1 <= 0) // a box one cell thin: its ellipse is the axis
                return (outline || fill) && std::hypot(std::max(p - e0, 0.0), q) <= std::max(h, 0.5);
            const double level = (p / e0) * (p / e0) + (q / e1) * (q / e1);
            if (fill && level <= 1)
                return true;
            return outline && EllipseCurveDistance(e0, e1, p, q) <= h;
        },
        plan.runs);
    return plan;
}
