// Works out, row by row, the cells GDI sets in the Surface for a figure it
// cannot be handed, and merges them into bands of rectangles.
#include "draw/cell_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

constexpr int64_t WIDTH = SURFACE_WIDTH;
constexpr int64_t HEIGHT = SURFACE_HEIGHT;

// A cell exactly half the pen from a stroke's path is covered on the side of
// smaller coordinates only, as GDI draws wide strokes along the axes: each
// cell is tested a hair toward larger coordinates.
constexpr double NUDGE = 1.0 / 1024;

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

// Row y of the cells within h of the path, and of its inside when filled.
// Along a row from the centre outward the distance to the path falls until
// the row crosses it and grows beyond, so each side of the crossing is found
// by bisection, over the cells of the right half that are, or mirror, cells
// of the Surface.
void AddEllipseStrokeRow(double y, const EllipsePath& path, double h, bool fill, RowCells& row)
{
    const auto [twiceCx, cx, cy, ex, ey] = path;
    const double v = std::fabs(y - cy);
    const int64_t centre = static_cast<int64_t>(std::ceil(cx));
    int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
    for (const auto& [from, to] :
        {std::pair{int64_t{0}, WIDTH - 1}, std::pair{twiceCx - (WIDTH - 1), twiceCx}})
        if (std::max(from, centre) <= to) {
            lo = std::min(lo, std::max(from, centre));
            hi = std::max(hi, to);
        }
    const auto within = [&](int64_t x) { return PathDistance(path, static_cast<double>(x), y) <= h; };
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

void Cover(RowCells& row, int64_t from, int64_t to)
{
    if (from > to)
        return;
    const bool empty = row.from > row.to;
    row.from = empty ? from : std::min(row.from, from);
    row.to = empty ? to : std::max(row.to, to);
}

std::vector<CellRect> CellBands(const SurfaceRows& rows)
{
    std::vector<CellRect> bands;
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
        const size_t size = bands.size();
        bool same = count > 0 && size - band == count && bands[band].bottom == y;
        for (size_t i = 0; same && i < count; ++i)
            same = bands[band + i].left == spans[i].left && bands[band + i].right == spans[i].right;
        if (same) {
            for (size_t i = band; i < size; ++i)
                ++bands[i].bottom;
            continue;
        }
        band = size;
        bands.insert(bands.end(), spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return bands;
}

EllipsePath PathOfBox(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    const int64_t twiceCx = left + right;
    return {twiceCx, static_cast<double>(twiceCx) / 2, static_cast<double>(top + bottom) / 2,
        static_cast<double>(right - left) / 2, static_cast<double>(bottom - top) / 2};
}

// By bisection on the foot point's parameter.
double PathDistance(const EllipsePath& path, double x, double y)
{
    const auto [twiceCx, cx, cy, ex, ey] = path;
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

// One cell per unit step along the major axis, the minor coordinate that of
// the ideal line rounded to the nearest cell, and an exact half to the
// smaller coordinate (the upper cell of a flat line, the left of a steep one)
// whichever way the line runs. That is the diamond convention GDI documents,
// and Wine's GDI draws it so at every length within its limit: a line beyond
// the limit covers the cells that the same line within it would. 64-bit
// unsigned arithmetic holds every product.
void AddLineCells(int64_t x1, int64_t y1, int64_t x2, int64_t y2, SurfaceRows& rows)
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

// The band within half the pen of the segment, and its round ends, which GDI
// draws as its own ellipse of the pen's square around each end (w / 2 cells,
// rounded down, before the end in x and y).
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

void AddStrokeCells(double ax, double ay, double bx, double by, int64_t pen, int64_t firstRow,
    int64_t lastRow, SurfaceRows& rows)
{
    for (int64_t y = std::max<int64_t>(firstRow, 0); y <= std::min(lastRow, HEIGHT - 1); ++y)
        AddStrokeRow(static_cast<double>(y), ax, ay, bx, by, pen, rows[y]);
}

void AddRingCells(double x0, double y0, double x1, double y1, int64_t pen, bool fill, SurfaceRows& rows)
{
    for (int64_t y = 0; y < HEIGHT; ++y) {
        const double row = static_cast<double>(y);
        RowCells across, left, right;
        AddStrokeRow(row, x0, y0, x1, y0, pen, across);
        AddStrokeRow(row, x0, y1, x1, y1, pen, across);
        AddStrokeRow(row, x0, y0, x0, y1, pen, left);
        AddStrokeRow(row, x1, y0, x1, y1, pen, right);
        RowCells& cells = rows[y];
        for (const RowCells& part : {across, left, right})
            Cover(cells, part.from, part.to);
        if (!fill && across.from > across.to && left.to + 1 < right.from) {
            cells.holeFrom = left.to + 1;
            cells.holeTo = right.from - 1;
        }
    }
}

// What GDI sets lies within a cell of the path, or of its inside.
void AddEllipseCells(const EllipsePath& path, int64_t pen, bool outline, bool fill, int64_t firstRow,
    int64_t lastRow, SurfaceRows& rows)
{
    if (!outline && !fill)
        return;
    const auto [twiceCx, cx, cy, ex, ey] = path;
    for (int64_t y = std::max<int64_t>(firstRow, 0); y <= std::min(lastRow, HEIGHT - 1); ++y) {
        const double row = static_cast<double>(y);
        RowCells& cells = rows[y];
        if (outline && pen >= 2) {
            AddEllipseStrokeRow(row, path, static_cast<double>(pen) / 2, fill, cells);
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
}
