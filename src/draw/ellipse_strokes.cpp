// Wine's chain of outline points for an ellipse, the union of the pen's unit
// strokes along it, and that union as a few long one-cell polylines.
#include "draw/ellipse_strokes.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "sim/world.h"

namespace {

constexpr int32_t WIDTH = SURFACE_WIDTH;
constexpr int32_t HEIGHT = SURFACE_HEIGHT;
constexpr int32_t LINES = WIDTH + HEIGHT - 1; // the most lines of one direction
constexpr int32_t WORDS = (std::max(WIDTH, HEIGHT) + 63) / 64; // of the longest line

// A cell's line and place along it in one direction, and back.
struct LineCell {
    int32_t line, along;
};

constexpr LineCell ToLine(StampDirection direction, int32_t x, int32_t y)
{
    switch (direction) {
    case ALONG_ROWS:
        return {y, x};
    case ALONG_COLUMNS:
        return {x, y};
    case DOWN_RIGHT:
        return {x - y, y};
    default:
        return {x + y, y};
    }
}

constexpr Point ToCell(StampDirection direction, int32_t along, int32_t line)
{
    switch (direction) {
    case ALONG_ROWS:
        return {along, line};
    case ALONG_COLUMNS:
        return {line, along};
    case DOWN_RIGHT:
        return {line + along, along};
    default:
        return {line - along, along};
    }
}

// Where the Surface's lines start, and how many there are: the diagonals
// down to the right run from x - y = 1 - HEIGHT.
constexpr int32_t FirstLine(StampDirection direction)
{
    return direction == DOWN_RIGHT ? 1 - HEIGHT : 0;
}

constexpr int32_t LineCount(StampDirection direction)
{
    return direction == ALONG_ROWS ? HEIGHT : direction == ALONG_COLUMNS ? WIDTH : LINES;
}

// The places along a line that lie in the Surface.
constexpr std::pair<int32_t, int32_t> AlongRange(StampDirection direction, int32_t line)
{
    switch (direction) {
    case ALONG_ROWS:
        return {0, WIDTH - 1};
    case ALONG_COLUMNS:
        return {0, HEIGHT - 1};
    case DOWN_RIGHT:
        return {std::max(0, -line), std::min(HEIGHT - 1, WIDTH - 1 - line)};
    default:
        return {std::max(0, line - WIDTH + 1), std::min(HEIGHT - 1, line)};
    }
}

// How far along a cell of the next line lies a single step away: the step
// from (x, y) on to the next diagonal down to the right is (x + 1, y) or
// (x, y - 1).
constexpr std::pair<int32_t, int32_t> StepWindow(StampDirection direction)
{
    switch (direction) {
    case DOWN_RIGHT:
        return {-1, 0};
    case DOWN_LEFT:
        return {0, 1};
    default:
        return {-1, 1};
    }
}

// Cells from..to along line.
struct Run {
    int32_t line, from, to;
};

// Each direction's cells, a bit a cell, and the lines that hold any, each
// listed once as it is marked. TakeRuns leaves them all clear.
struct LineBits {
    std::array<std::array<uint64_t, WORDS>, LINES> bits = {};
    std::array<uint8_t, LINES> marked = {};
    std::vector<int32_t> lines;
};
std::array<LineBits, STAMP_DIRECTIONS> Bits;
std::vector<Run> Runs;
// For each run, the run of the next line that its polyline goes on to (-1:
// none), and whether a run of the line before goes on to it.
std::vector<int32_t> RunNext;
std::vector<uint8_t> RunTaken;

// One step's stamp in one direction, its start at (x, y).
template <StampDirection direction> void Stamp(const std::vector<StampLine>& stamp, int32_t x, int32_t y)
{
    LineBits& lines = Bits[direction];
    const LineCell start = ToLine(direction, x, y);
    for (const StampLine& part : stamp) {
        const int32_t line = start.line + part.offset;
        const int32_t index = line - FirstLine(direction);
        if (index < 0 || index >= LineCount(direction))
            continue;
        const auto [low, high] = AlongRange(direction, line);
        const int32_t from = std::max(start.along + part.from, low),
                      to = std::min(start.along + part.to, high);
        if (from > to)
            continue;
        std::array<uint64_t, WORDS>& bits = lines.bits[index];
        for (int32_t word = from / 64; word <= to / 64; ++word) {
            const int32_t first = std::max(from - word * 64, 0), last = std::min(to - word * 64, 63);
            const uint64_t upTo = last == 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1;
            bits[word] |= upTo & ~((uint64_t{1} << first) - 1);
        }
        if (lines.marked[index] == 0) {
            lines.marked[index] = 1;
            lines.lines.push_back(index);
        }
    }
}

// The runs of set cells of one direction, line by line, each line's in
// order; clears them.
void TakeRuns(StampDirection direction, std::vector<Run>& runs)
{
    LineBits& lines = Bits[direction];
    runs.clear();
    std::sort(lines.lines.begin(), lines.lines.end());
    for (const int32_t index : lines.lines) {
        lines.marked[index] = 0;
        std::array<uint64_t, WORDS>& bits = lines.bits[index];
        const int32_t line = index + FirstLine(direction);
        int32_t from = -1;
        for (int32_t word = 0; word < WORDS; ++word) {
            // Each change between set and clear cells starts or ends a run;
            // a run open at the word's start is one set before it.
            uint64_t changes = bits[word] ^ ((bits[word] << 1) | (from >= 0 ? 1 : 0));
            bits[word] = 0;
            while (changes != 0) {
                const int32_t at = word * 64 + std::countr_zero(changes);
                changes &= changes - 1;
                if (from < 0) {
                    from = at;
                } else {
                    runs.push_back({line, from, at - 1});
                    from = -1;
                }
            }
        }
        if (from >= 0)
            runs.push_back({line, from, WORDS * 64 - 1});
    }
    lines.lines.clear();
}

// Polylines over the runs of one direction: each goes on from a run that
// none goes on to, through every run it can go on to, a line at a time.
void AddPolylines(StampDirection direction, const std::vector<Run>& runs, std::vector<Point>& vertices,
    std::vector<uint32_t>& counts)
{
    const size_t count = runs.size();
    const auto [stepLow, stepHigh] = StepWindow(direction);
    RunNext.assign(count, -1);
    RunTaken.assign(count, 0);
    // Each run goes on to the longest run of the next line that lies a step
    // from one of its cells and that no run before it took: not to a cell
    // or two that the pen's round sides leave beside the long ones.
    for (size_t line = 0; line < count;) {
        size_t end = line;
        while (end < count && runs[end].line == runs[line].line)
            ++end;
        size_t next = end, nextEnd = end;
        while (nextEnd < count && runs[nextEnd].line == runs[line].line + 1)
            ++nextEnd;
        for (size_t i = line; i < end; ++i) {
            while (next < nextEnd && runs[next].to < runs[i].from + stepLow)
                ++next;
            int32_t longest = -1;
            for (size_t j = next; j < nextEnd && runs[j].from <= runs[i].to + stepHigh; ++j)
                if (RunTaken[j] == 0 &&
                    (longest < 0 || runs[j].to - runs[j].from > runs[longest].to - runs[longest].from))
                    longest = static_cast<int32_t>(j);
            if (longest >= 0) {
                RunNext[i] = longest;
                RunTaken[longest] = 1;
            }
        }
        line = end;
    }
    const auto add = [&](int32_t along, int32_t line) {
        const Point p = ToCell(direction, along, line);
        if (vertices.back().x != p.x || vertices.back().y != p.y)
            vertices.push_back(p);
    };
    for (size_t first = 0; first < count; ++first) {
        if (RunTaken[first] != 0)
            continue;
        const size_t start = vertices.size();
        int32_t at = runs[first].from;
        vertices.push_back(ToCell(direction, at, runs[first].line));
        for (int32_t i = static_cast<int32_t>(first);; i = RunNext[i]) {
            const Run& run = runs[i];
            const int32_t next = RunNext[i];
            // The cells of this run a step from the next one, or all of it.
            const int32_t low = next < 0 ? run.from : std::max(run.from, runs[next].from - stepHigh);
            const int32_t high = next < 0 ? run.to : std::min(run.to, runs[next].to - stepLow);
            // Along to one end and back to the other, ending in low..high,
            // whichever way round has the fewer segments.
            const auto segments = [&](int32_t near, int32_t far) {
                return (at != near ? 1 : 0) + (near != far ? 1 : 0) + (far < low || far > high ? 1 : 0);
            };
            const bool fromFirst = segments(run.from, run.to) <= segments(run.to, run.from);
            const int32_t near = fromFirst ? run.from : run.to, far = fromFirst ? run.to : run.from;
            add(near, run.line);
            add(far, run.line);
            at = std::clamp(far, low, high);
            add(at, run.line);
            if (next < 0) {
                add(at + 1, run.line); // GDI leaves the last vertex out
                break;
            }
            // On to an end of the next run where one lies a step away.
            const Run& on = runs[next];
            const int32_t reachFrom = std::max(at + stepLow, on.from),
                          reachTo = std::min(at + stepHigh, on.to);
            at = reachTo == on.to ? on.to : reachFrom;
            add(at, on.line);
        }
        counts.push_back(static_cast<uint32_t>(vertices.size() - start));
    }
}

// The direction nearest to the outline's at p: its normal, the gradient of
// (x / a)^2 + (y / c)^2 about the middle, against the lines halfway between
// the axes and the diagonals.
StampDirection Heading(Point p, int64_t twiceMiddleX, int64_t twiceMiddleY, int64_t a, int64_t c)
{
    constexpr double TAN_PI_8 = 0.41421356237309503;
    const double nx = static_cast<double>(2 * p.x - twiceMiddleX) * static_cast<double>(c * c);
    const double ny = static_cast<double>(2 * p.y - twiceMiddleY) * static_cast<double>(a * a);
    if (std::fabs(nx) < TAN_PI_8 * std::fabs(ny))
        return ALONG_ROWS;
    if (std::fabs(ny) < TAN_PI_8 * std::fabs(nx))
        return ALONG_COLUMNS;
    return (nx > 0) == (ny > 0) ? DOWN_LEFT : DOWN_RIGHT;
}

} // namespace

void FinishStamps(StrokeStamps& stamps)
{
    stamps.reach = 0;
    for (size_t step = 0; step < 9; ++step) {
        std::vector<Point> cells;
        for (const StampLine& row : stamps.lines[ALONG_ROWS][step]) {
            stamps.reach =
                std::max({stamps.reach, std::abs(row.offset), std::abs(row.from), std::abs(row.to)});
            for (int32_t x = row.from; x <= row.to; ++x)
                cells.push_back({x, row.offset});
        }
        // Every cell by its line and place along it, sorted, then joined.
        for (int32_t d = ALONG_COLUMNS; d < STAMP_DIRECTIONS; ++d) {
            const auto direction = static_cast<StampDirection>(d);
            std::vector<LineCell> along;
            for (const Point& cell : cells)
                along.push_back(ToLine(direction, cell.x, cell.y));
            std::sort(along.begin(), along.end(), [](LineCell a, LineCell b) {
                return a.line != b.line ? a.line < b.line : a.along < b.along;
            });
            std::vector<StampLine>& lines = stamps.lines[direction][step];
            lines.clear();
            for (const LineCell& cell : along) {
                if (!lines.empty() && lines.back().offset == cell.line && lines.back().to + 1 >= cell.along)
                    lines.back().to = std::max(lines.back().to, cell.along);
                else
                    lines.push_back({cell.line, cell.along, cell.along});
            }
        }
    }
}

void EllipseOutlinePoints(
    int32_t left, int32_t top, int32_t right, int32_t bottom, std::vector<Point>& points)
{
    points.clear();
    const int64_t l = std::min(left, right), r = std::max(left, right);
    const int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    const int64_t width = r - l, height = b - t;
    if (width <= 2 || height <= 2)
        return;
    // The quarter from the middle row's last cell up toward the top row, one
    // point a step of the midpoint rule on the ellipse through the centres of
    // the box's outermost cells, its error kept exact in integers: x counts
    // from the left column, y from the bottom row. Like Wine's it stops at
    // the middle column, short of the top row when the box is narrow.
    const int64_t a = width - 1, c = height - 1;
    int64_t x = a, y = height / 2;
    int64_t stepX = 4 * c * c * (1 - a), stepY = 4 * a * a * (1 + c % 2);
    int64_t error = stepX + stepY + a * a * (c % 2);
    while (x >= width / 2) {
        points.push_back({static_cast<int32_t>(l + x), static_cast<int32_t>(t + height - 1 - y)});
        const int64_t twice = 2 * error;
        if (twice >= stepX) {
            --x;
            stepX += 8 * c * c;
            error += stepX;
        }
        if (twice <= stepY) {
            ++y;
            stepY += 8 * a * a;
            error += stepY;
        }
    }
    // On across the middle column, then across the middle row, each half
    // mirrored back to front; an odd width or height shares its middle point.
    const auto mirror = [&](bool across, int64_t odd) {
        const size_t half = points.size();
        for (size_t i = half - static_cast<size_t>(odd); i-- > 0;) {
            const Point p = points[i];
            points.push_back(across ? Point{static_cast<int32_t>(l + r - 1 - p.x), p.y}
                                    : Point{p.x, static_cast<int32_t>(t + b - 1 - p.y)});
        }
    };
    mirror(true, width % 2);
    mirror(false, height % 2);
}

void StrokedOutline(const std::vector<Point>& points, const StrokeStamps& stamps,
    std::vector<Point>& vertices, std::vector<uint32_t>& counts)
{
    const int32_t reach = stamps.reach;
    const size_t count = points.size();
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    for (size_t i = 0; i < count; ++i) {
        const Point p = points[i], q = points[i + 1 < count ? i + 1 : 0];
        // A step of no length strokes nothing of its own: its point's join
        // is in the stamps of the steps on either side.
        if ((p.x == q.x && p.y == q.y) || p.x + reach < 0 || p.x - reach >= WIDTH || p.y + reach < 0 ||
            p.y - reach >= HEIGHT)
            continue;
        const StampDirection direction = Heading(
            p, int64_t{left} + right, int64_t{top} + bottom, int64_t{right} - left, int64_t{bottom} - top);
        const std::vector<StampLine>& stamp = stamps.lines[direction][StampIndex(q.x - p.x, q.y - p.y)];
        switch (direction) {
        case ALONG_ROWS:
            Stamp<ALONG_ROWS>(stamp, p.x, p.y);
            break;
        case ALONG_COLUMNS:
            Stamp<ALONG_COLUMNS>(stamp, p.x, p.y);
            break;
        case DOWN_RIGHT:
            Stamp<DOWN_RIGHT>(stamp, p.x, p.y);
            break;
        default:
            Stamp<DOWN_LEFT>(stamp, p.x, p.y);
            break;
        }
    }
    vertices.clear();
    counts.clear();
    for (int32_t d = ALONG_ROWS; d < STAMP_DIRECTIONS; ++d) {
        TakeRuns(static_cast<StampDirection>(d), Runs);
        AddPolylines(static_cast<StampDirection>(d), Runs, vertices, counts);
    }
}
