// What the primitives hand to GDI for any 32-bit input: the figure itself, a
// part of it that sets the same cells, or exactly the cells it covers, and
// nothing at all for a figure that cannot reach the Surface.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>

#include "draw/draw_bounds.h"
#include "sim/world.h"

namespace {

using Cell = std::pair<int64_t, int64_t>;

// The cells of a Cells plan, checked to lie in the Surface, each once, in
// bands from the top down.
std::set<Cell> PlanCells(const DrawPlan& plan)
{
    std::set<Cell> cells;
    int32_t top = 0, left = 0;
    for (const CellRect& rect : plan.cells) {
        EXPECT_TRUE(rect.left >= 0 && rect.right <= SURFACE_WIDTH && rect.left < rect.right);
        EXPECT_TRUE(rect.top >= 0 && rect.bottom <= SURFACE_HEIGHT && rect.top < rect.bottom);
        EXPECT_TRUE(rect.top > top || (rect.top == top && rect.left >= left)) << "banded order";
        top = rect.top;
        left = rect.right;
        for (int64_t y = rect.top; y < rect.bottom; ++y)
            for (int64_t x = rect.left; x < rect.right; ++x)
                EXPECT_TRUE(cells.insert({x, y}).second) << "each cell once";
    }
    return cells;
}

std::set<Cell> Surface()
{
    std::set<Cell> cells;
    for (int64_t y = 0; y < SURFACE_HEIGHT; ++y)
        for (int64_t x = 0; x < SURFACE_WIDTH; ++x)
            cells.insert({x, y});
    return cells;
}

// The one-cell line of the drawing rules, worked out one step at a time with
// the rational slope kept exact: the reference the cells must match. The minor
// coordinate is the ideal one rounded to the nearest cell, an exact half down
// to the smaller coordinate, as GDI's diamond convention has it.
std::set<Cell> ReferenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    std::set<Cell> cells;
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int64_t steps = xMajor ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
    const int64_t majorSize = xMajor ? SURFACE_WIDTH : SURFACE_HEIGHT;
    const int64_t m1 = xMajor ? x1 : y1, n1 = xMajor ? y1 : x1, dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
    for (int64_t m = 0; m < majorSize; ++m) {
        const int64_t i = dm >= 0 ? m - m1 : m1 - m;
        if (i < 0 || i >= steps)
            continue;
        // ceil(n1 + dn * i / steps - 1/2), in 128 bits.
        const __int128 twice =
            2 * (static_cast<__int128>(n1) * steps + static_cast<__int128>(dn) * i) - steps;
        const __int128 below = 2 * static_cast<__int128>(steps);
        const __int128 floor = twice / below - (twice % below < 0 ? 1 : 0);
        const int64_t n = static_cast<int64_t>(twice % below == 0 ? floor : floor + 1);
        const int64_t x = xMajor ? m : n, y = xMajor ? n : m;
        if (x >= 0 && x < SURFACE_WIDTH && y >= 0 && y < SURFACE_HEIGHT)
            cells.insert({x, y});
    }
    return cells;
}

// The Surface cells within half the pen of the segment, worked out per cell;
// a cell exactly half the pen away counts on the side of smaller coordinates
// only, as GDI's wide strokes along the axes have it, so each cell is tested
// a hair toward larger coordinates.
constexpr long double NUDGE = 1.0L / 1024;

std::set<Cell> IdealStroke(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t pen)
{
    std::set<Cell> cells;
    const long double dx = static_cast<long double>(x2 - x1), dy = static_cast<long double>(y2 - y1);
    const long double length2 = dx * dx + dy * dy, h = static_cast<long double>(pen) / 2;
    for (const Cell& c : Surface()) {
        const long double px = static_cast<long double>(c.first - x1) + NUDGE;
        const long double py = static_cast<long double>(c.second - y1) + NUDGE;
        const long double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0L, 1.0L) : 0.0L;
        if (std::hypot(px - t * dx, py - t * dy) <= h)
            cells.insert(c);
    }
    return cells;
}

// A line's plan as cells: a cut line by the rules the plan's GDI follows.
std::set<Cell> LineCells(const DrawPlan& plan, int64_t pen)
{
    if (plan.kind == PlanKind::Cells)
        return PlanCells(plan);
    if (plan.kind == PlanKind::Skip)
        return {};
    EXPECT_EQ(plan.kind, PlanKind::Line);
    return pen <= 1 ? ReferenceLine(plan.a, plan.b, plan.c, plan.d)
                    : IdealStroke(plan.a, plan.b, plan.c, plan.d, pen);
}

TEST(DrawBounds, FiguresWithinTheLimitsGoToGdiAsTheyAre)
{
    const DrawPlan line = PlanLine(-GDI_COORD_LIMIT, 5, GDI_COORD_LIMIT, 7, 1);
    EXPECT_EQ(line.kind, PlanKind::Line);
    EXPECT_EQ(line.style, DRAW_OUTLINE);
    EXPECT_EQ(line.penWidth, 1);
    EXPECT_EQ(line.a, -GDI_COORD_LIMIT);
    EXPECT_EQ(line.d, 7);
    const DrawPlan wide = PlanLine(10, 20, 300, 390, -GDI_PEN_LIMIT);
    EXPECT_EQ(wide.kind, PlanKind::Line);
    EXPECT_EQ(wide.penWidth, GDI_PEN_LIMIT) << "a negative width draws as its magnitude";
    EXPECT_EQ(std::make_pair(wide.a, wide.c), std::make_pair(10, 300));
    const DrawPlan box = PlanBox(30, 20, 10, 5, DRAW_FILL | 8, 3);
    EXPECT_EQ(box.kind, PlanKind::Box);
    EXPECT_EQ(box.style, DRAW_FILL | 8);
    EXPECT_EQ(box.a, 10);
    EXPECT_EQ(box.c, 30);
    const DrawPlan ellipse =
        PlanEllipse(0, 0, GDI_ELLIPSE_SIZE_LIMIT, 100, DRAW_OUTLINE, -GDI_ELLIPSE_PEN_LIMIT);
    EXPECT_EQ(ellipse.kind, PlanKind::Ellipse);
    EXPECT_EQ(ellipse.penWidth, GDI_ELLIPSE_PEN_LIMIT);
    EXPECT_EQ(ellipse.c, GDI_ELLIPSE_SIZE_LIMIT);
    EXPECT_EQ(PlanBox(0, 0, 1, 1, 0, 0).kind, PlanKind::Skip) << "style 0 draws nothing";
}

TEST(DrawBounds, PenSpanIsTheMagnitude)
{
    EXPECT_EQ(PenSpan(0), 0);
    EXPECT_EQ(PenSpan(-7), 7);
    EXPECT_EQ(PenSpan(INT32_MIN), 2147483648LL);
    EXPECT_EQ(PenSpan(INT32_MAX), INT32_MAX);
}

// Beyond the limit a one-cell line is cut along itself when its own points
// lie close enough together, and worked out as its exact cells otherwise:
// either way the cells of the whole line.
TEST(DrawBounds, LongOneCellLinesKeepTheirExactCells)
{
    struct Case {
        int64_t x1, y1, x2, y2;
        PlanKind kind;
    };
    const Case cases[] = {
        {INT32_MIN, 0, INT32_MAX, 0, PlanKind::Line},
        {INT32_MAX, 401, INT32_MIN, 401, PlanKind::Line},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, PlanKind::Line},
        {INT32_MIN, 5, INT32_MAX, 100, PlanKind::Cells},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, PlanKind::Line},
        {-3LL * (1 << 29), -(1 << 29), 3LL * (1 << 29), 1 << 29, PlanKind::Line},
        {7, INT32_MIN, 300, INT32_MAX, PlanKind::Cells},
        {100, 100, INT32_MAX, INT32_MAX - 5, PlanKind::Cells},
        {200, 200, INT32_MIN, 200, PlanKind::Line},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, PlanKind::Skip},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, PlanKind::Skip},
        // No point of their own near the Surface, and an exact half at x = 168
        // or y = 200, their middles, both ways along them.
        {168 - 1000000007, 199, 168 + 1000000007, 202, PlanKind::Cells},
        {168 + 1000000007, 202, 168 - 1000000007, 199, PlanKind::Cells},
        {167, 200 - 1000000007, 170, 200 + 1000000007, PlanKind::Cells},
        {170, 200 + 1000000007, 167, 200 - 1000000007, PlanKind::Cells},
    };
    for (const Case& c : cases) {
        const DrawPlan plan = PlanLine(static_cast<int32_t>(c.x1), static_cast<int32_t>(c.y1),
            static_cast<int32_t>(c.x2), static_cast<int32_t>(c.y2), 0);
        EXPECT_EQ(plan.kind, c.kind) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        EXPECT_EQ(LineCells(plan, 0), ReferenceLine(c.x1, c.y1, c.x2, c.y2))
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    // Lines that pass exactly halfway between two cells, every direction, the
    // ends whole steps of the direction from a point in the Surface.
    const std::pair<int64_t, int64_t> ties[] = {
        {2, 1}, {-2, -1}, {2, -1}, {-2, 1}, {1, 2}, {-1, -2}, {1, -2}, {-1, 2}, {6, -1}, {-3, 4}};
    for (const auto& [dx, dy] : ties) {
        const int64_t back = (1 << 27) + 3, ahead = 1 << 27;
        const int64_t x1 = 160 - back * dx, y1 = 200 - back * dy, x2 = 160 + ahead * dx,
                      y2 = 200 + ahead * dy;
        const DrawPlan plan = PlanLine(static_cast<int32_t>(x1), static_cast<int32_t>(y1),
            static_cast<int32_t>(x2), static_cast<int32_t>(y2), 0);
        EXPECT_EQ(LineCells(plan, 0), ReferenceLine(x1, y1, x2, y2)) << "direction " << dx << "," << dy;
    }
    // The scene's chute, (311, 18) to (327, 10), extended far both ways along
    // itself: GDI draws its first tie at (312, 17), the upper cell.
    const std::set<Cell> chute =
        LineCells(PlanLine(311 - 2 * (1 << 27), 18 + (1 << 27), 327 + 2 * (1 << 27), 10 - (1 << 27), 0), 0);
    EXPECT_TRUE(chute.contains({312, 17}));
    EXPECT_FALSE(chute.contains({312, 18}));
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> near(-600, 900);
    for (int i = 0; i < 3000; ++i) {
        const int32_t x1 = i % 2 ? any(random) : near(random), y1 = any(random);
        const int32_t x2 = any(random), y2 = i % 3 ? near(random) : any(random);
        const DrawPlan plan = PlanLine(x1, y1, x2, y2, i % 2);
        if (plan.kind == PlanKind::Line && plan.a == x1 && plan.d == y2)
            continue; // within the limit: GDI's own
        ASSERT_EQ(LineCells(plan, 0), ReferenceLine(x1, y1, x2, y2))
            << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

// A wide line beyond the Surface is cut at points of its own, far enough out
// that no end cap reaches in: the short line's stroke covers the same cells.
TEST(DrawBounds, WideLinesAreCutAlongThemselves)
{
    struct Case {
        int64_t x1, y1, x2, y2, pen;
    };
    const Case cases[] = {
        {-8388608, -8388608, 8388608, 8388608, 3}, {-3 * 33554432LL, -33554432, 3 * 33554432LL, 33554432, 2},
        {INT32_MIN + 7, INT32_MIN, INT32_MAX, INT32_MAX - 7, 40},
        {168 - 1000 * (1 << 20), 200 - (1 << 20), 168 + 1000 * (1 << 20), 200 + (1 << 20), 16},
        {-40000, 195, 40000, 205, GDI_PEN_LIMIT},
        {170 - 5 * (1 << 28), 200 + 2 * (1 << 28), 170 + 5 * (1 << 28), 200 - 2 * (1 << 28), 1000},
        {100, 100, 100 + 7 * (1 << 28), 100 - 3 * (1 << 28), 333}, // starting inside the Surface
        {168 - (1 << 29), 450 - (1 << 19), 168 + (1 << 29), 450 + (1 << 19), 100}, // below, its edge inside
        {168 - (1 << 29), 500 - (1 << 19), 168 + (1 << 29), 500 + (1 << 19), 100}, // below, out of reach
    };
    for (const Case& c : cases) {
        const DrawPlan plan = PlanLine(static_cast<int32_t>(c.x1), static_cast<int32_t>(c.y1),
            static_cast<int32_t>(c.x2), static_cast<int32_t>(c.y2), static_cast<int32_t>(c.pen));
        const std::set<Cell> want = IdealStroke(c.x1, c.y1, c.x2, c.y2, c.pen);
        ASSERT_EQ(plan.kind, want.empty() ? PlanKind::Skip : PlanKind::Line) << c.x1 << "," << c.y1;
        EXPECT_EQ(LineCells(plan, c.pen), want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        if (plan.kind != PlanKind::Line)
            continue;
        // On the line, within the segment, short, and its ends out of reach
        // unless they are the line's own.
        const int64_t dx = c.x2 - c.x1, dy = c.y2 - c.y1;
        for (const auto& [x, y] : {Cell{plan.a, plan.b}, Cell{plan.c, plan.d}}) {
            EXPECT_EQ(static_cast<__int128>(x - c.x1) * dy, static_cast<__int128>(y - c.y1) * dx);
            EXPECT_LE(std::min(c.x1, c.x2), x);
            EXPECT_GE(std::max(c.x1, c.x2), x);
            const bool own = (x == c.x1 && y == c.y1) || (x == c.x2 && y == c.y2);
            const double outX = std::max({-static_cast<double>(x), 0.0, static_cast<double>(x) - 335});
            const double outY = std::max({-static_cast<double>(y), 0.0, static_cast<double>(y) - 401});
            EXPECT_TRUE(own || std::hypot(outX, outY) > static_cast<double>(c.pen) / 2 + 2) << x << "," << y;
        }
        EXPECT_LE(std::abs(plan.c - plan.a) + std::abs(plan.d - plan.b), GDI_STROKE_LIMIT);
    }
}

// Pens too wide for GDI, and lines whose own points lie too far apart to cut
// them short: the cells within half the pen of the segment.
TEST(DrawBounds, WideLinesGdiCannotDrawBecomeTheirIdealStroke)
{
    struct Case {
        int64_t x1, y1, x2, y2, pen;
    };
    const Case cases[] = {
        {100, 100, 101, 100, 1LL << 31},
        {-40000, 195, 40000, 205, 32768},
        {INT32_MIN, 99 - (1 << 19), INT32_MAX, 99 - (1 << 19), 1 << 20}, // its edge along row 99
        {INT32_MIN, -(1 << 21), INT32_MAX, -(1 << 21), 1 << 20}, // out of reach
        {-(1 << 25), 0, -(1 << 24), 0, INT32_MAX},
        {170 - 40000, 30100, 170 + 40000, 30120, 60000}, // its edge across the Surface
        {-2000000000, 3, 2000000001, 398, 3}, // no point of its own nearer than 10^7
        {168 - (1 << 30), 200 - 1024, 168 + (1 << 30), 200 + 1024, 1000}, // its own points 2^20 apart
        {-2000000000, -1999999999, 2000000001, 2000000000, 1000},
    };
    for (const Case& c : cases) {
        const DrawPlan plan = PlanLine(static_cast<int32_t>(c.x1), static_cast<int32_t>(c.y1),
            static_cast<int32_t>(c.x2), static_cast<int32_t>(c.y2), static_cast<int32_t>(c.pen));
        const std::set<Cell> want = IdealStroke(c.x1, c.y1, c.x2, c.y2, c.pen);
        EXPECT_EQ(plan.kind, want.empty() ? PlanKind::Skip : PlanKind::Cells) << c.x1 << "," << c.y1;
        EXPECT_EQ(PlanCells(plan), want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    // Its round end, GDI's own ellipse of the pen's square, lies within a
    // cell of the ideal disc.
    const std::set<Cell> end =
        PlanCells(PlanLine(-(1 << 30), -(1 << 30) + 3, -5600, -5600, GDI_PEN_LIMIT + 1));
    const std::set<Cell> inner = IdealStroke(-(1 << 30), -(1 << 30) + 3, -5600, -5600, GDI_PEN_LIMIT - 1);
    const std::set<Cell> outer = IdealStroke(-(1 << 30), -(1 << 30) + 3, -5600, -5600, GDI_PEN_LIMIT + 3);
    for (const Cell& c : inner)
        EXPECT_TRUE(end.contains(c)) << c.first << "," << c.second;
    for (const Cell& c : end)
        EXPECT_TRUE(outer.contains(c)) << c.first << "," << c.second;
    EXPECT_LT(inner.size(), outer.size());
    const DrawPlan all = PlanLine(100, 100, 101, 100, INT32_MIN);
    EXPECT_EQ(all.cells.size(), 1u) << "alike rows make one band";
}

// A figure that cannot reach the Surface is left out before any work on it,
// and one that covers it is the whole Surface at once.
TEST(DrawBounds, FiguresThatMissOrCoverAreDecidedAtOnce)
{
    constexpr int32_t MIN = INT32_MIN, MAX = INT32_MAX, FAR = 1 << 30;
    struct Case {
        const char* name;
        DrawPlan plan;
        PlanKind kind; // Cells: the whole Surface in one rectangle
    };
    const Case cases[] = {
        {"wide line far away", PlanLine(FAR, FAR, MAX, FAR + 5, 40), PlanKind::Skip},
        {"wide line passing a corner", PlanLine(-100, 1100, 1100, -100, 100), PlanKind::Skip},
        {"one-cell line beside the range", PlanLine(MIN, 402, MAX, 403, 0), PlanKind::Skip},
        {"ring around the Surface", PlanBox(MIN, MIN, MAX, MAX, DRAW_OUTLINE, 3), PlanKind::Skip},
        {"wide ring around the Surface", PlanBox(-9000, -9000, 9336, 9402, DRAW_OUTLINE, 1 << 14),
            PlanKind::Skip},
        {"box far away", PlanBox(FAR, FAR, MAX, MAX, DRAW_OUTLINE | DRAW_FILL, 0), PlanKind::Skip},
        {"ellipse around the Surface", PlanEllipse(MIN, MIN, MAX, MAX, DRAW_OUTLINE, 0), PlanKind::Skip},
        {"wide ellipse around the Surface", PlanEllipse(MIN, MIN, MAX, MAX, DRAW_OUTLINE, FAR),
            PlanKind::Skip},
        {"ellipse GDI draws, around the Surface", PlanEllipse(-9000, -9000, 9336, 9402, DRAW_OUTLINE, 256),
            PlanKind::Skip},
        {"ellipse in the far corner of its box", PlanEllipse(0, 0, MAX, MAX, DRAW_OUTLINE | DRAW_FILL, 1000),
            PlanKind::Skip},
        {"filled ellipse far away", PlanEllipse(FAR, FAR, MAX, MAX, DRAW_FILL, 0), PlanKind::Skip},
        {"filled ellipse around the Surface", PlanEllipse(MIN, MIN, MAX, MAX, DRAW_FILL, 0), PlanKind::Cells},
        {"ellipse whose pen covers the Surface",
            PlanEllipse(-FAR / 2, -FAR / 2, FAR / 2, FAR / 2, DRAW_OUTLINE, MAX), PlanKind::Cells},
        {"ellipse GDI draws, its pen around a hollow",
            PlanEllipse(-1000, 100, 200, 300, DRAW_OUTLINE, GDI_ELLIPSE_PEN_LIMIT), PlanKind::Ellipse},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plan.kind, c.kind) << c.name;
        if (c.kind == PlanKind::Cells) {
            EXPECT_EQ(c.plan.cells.size(), 1u) << c.name;
            EXPECT_EQ(PlanCells(c.plan).size(), static_cast<size_t>(SURFACE_CELLS)) << c.name;
        }
    }
}

TEST(DrawBounds, FarBoxEdgesMoveJustBeyondThePensReach)
{
    const DrawPlan ring = PlanBox(INT32_MIN, 10, INT32_MAX, 20, DRAW_OUTLINE, -1);
    ASSERT_EQ(ring.kind, PlanKind::Box);
    EXPECT_EQ(ring.style, DRAW_OUTLINE);
    EXPECT_EQ(ring.penWidth, 1);
    EXPECT_LT(ring.a, 0);
    EXPECT_GT(ring.a, -10);
    EXPECT_EQ(ring.b, 10);
    EXPECT_GT(ring.c, SURFACE_WIDTH);
    EXPECT_LT(ring.c, SURFACE_WIDTH + 10);
    EXPECT_EQ(ring.d, 20);

    const DrawPlan reversed = PlanBox(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, DRAW_FILL, 0);
    EXPECT_LT(reversed.a, 0);
    EXPECT_LT(reversed.b, 0);
    EXPECT_GT(reversed.c, SURFACE_WIDTH + 1) << "the fill's column right - 1 stays outside";
    EXPECT_GT(reversed.d, SURFACE_HEIGHT + 1);

    const DrawPlan wide = PlanBox(-(1 << 30), 50, 100, 1 << 30, DRAW_OUTLINE, 1000);
    ASSERT_EQ(wide.kind, PlanKind::Box);
    EXPECT_EQ(wide.penWidth, 1000);
    EXPECT_LE(wide.a, -500) << "an edge the pen still reaches from stays beyond its reach";
    EXPECT_GT(wide.a, -600);
    EXPECT_EQ(wide.c, 100);
    EXPECT_EQ(wide.b, 50);
    EXPECT_GE(wide.d, SURFACE_HEIGHT + 500);

    EXPECT_EQ(PlanBox(INT32_MIN, 0, INT32_MAX, 9, 4, 0).kind, PlanKind::Skip) << "no style bit: nothing";
}

TEST(DrawBounds, RingsWithPensTooWideForGdi)
{
    // Around a box inside the Surface: all of it; around a box far larger
    // than the Surface: none of its inside, unless filled.
    EXPECT_EQ(PlanCells(PlanBox(10, 10, 20, 20, DRAW_OUTLINE, INT32_MAX)).size(),
        static_cast<size_t>(SURFACE_CELLS));
    EXPECT_EQ(PlanBox(-(1 << 24), -(1 << 24), 1 << 24, 1 << 24, DRAW_OUTLINE, 1 << 23).kind, PlanKind::Skip);
    EXPECT_EQ(PlanCells(PlanBox(-(1 << 24), -(1 << 24), 1 << 24, 1 << 24, DRAW_OUTLINE | DRAW_FILL, 1 << 23))
                  .size(),
        static_cast<size_t>(SURFACE_CELLS));
    // Rings of pen 40000: cells within 20000 of the one-cell path, along its
    // sides (one ring's hollow begins at column 101) and round its joins.
    struct Ring {
        double l, t, r, b;
    };
    for (const Ring& box : {Ring{-19900, -30000, 60000, 30000}, Ring{-19900, -19950, 60000, 30000}}) {
        const std::set<Cell> ring =
            PlanCells(PlanBox(static_cast<int32_t>(box.l), static_cast<int32_t>(box.t),
                static_cast<int32_t>(box.r) + 1, static_cast<int32_t>(box.b) + 1, DRAW_OUTLINE, 40000));
        std::set<Cell> want;
        for (const Cell& c : Surface()) {
            const double x = static_cast<double>(c.first) + 1.0 / 1024,
                         y = static_cast<double>(c.second) + 1.0 / 1024;
            const double outX = std::max({box.l - x, 0.0, x - box.r}),
                         outY = std::max({box.t - y, 0.0, y - box.b});
            const double edge = std::min({x - box.l, box.r - x, y - box.t, box.b - y});
            if (outX == 0 && outY == 0 ? edge <= 20000 : std::hypot(outX, outY) <= 20000)
                want.insert(c);
        }
        EXPECT_EQ(ring, want) << box.l << "," << box.t;
        EXPECT_FALSE(want.contains({101, 300})) << "the hollow shows";
    }
}

TEST(DrawBounds, EllipsesTooLargeForGdi)
{
    // Two cells thin or less, an ellipse is its box, as Wine draws it.
    const DrawPlan flat = PlanEllipse(-40000, 195, 40000, 197, DRAW_FILL, 0);
    ASSERT_EQ(flat.kind, PlanKind::Box);
    EXPECT_EQ(std::make_pair(flat.b, flat.d), std::make_pair(195, 197));

    // A flat ellipse 2^32 cells long: across the Surface its rows are those of
    // its box, 100 to 109 (the far ends taper only billions of cells away).
    std::set<Cell> band;
    for (int64_t y = 100; y <= 109; ++y)
        for (int64_t x = 0; x < SURFACE_WIDTH; ++x)
            band.insert({x, y});
    EXPECT_EQ(PlanCells(PlanEllipse(INT32_MIN, 100, INT32_MAX, 110, DRAW_FILL | DRAW_OUTLINE, 0)), band);

    // A circle of radius 10^5 around (10^5, 200): its left edge passes column
    // 0 at row 200; the outline is the inside's cells next to one outside it.
    const std::set<Cell> inside = PlanCells(PlanEllipse(0, 200 - 100000, 200001, 200 + 100001, DRAW_FILL, 0));
    const std::set<Cell> ring =
        PlanCells(PlanEllipse(0, 200 - 100000, 200001, 200 + 100001, DRAW_OUTLINE, 0));
    EXPECT_TRUE(ring.contains({0, 200}));
    std::set<Cell> edge; // away from the Surface's edges, past which the inside goes on
    for (const auto& [x, y] : inside)
        if (x > 0 && x < SURFACE_WIDTH - 1 && y > 0 && y < SURFACE_HEIGHT - 1 &&
            (!inside.contains({x - 1, y}) || !inside.contains({x + 1, y}) || !inside.contains({x, y - 1}) ||
                !inside.contains({x, y + 1})))
            edge.insert({x, y});
    for (const Cell& c : ring)
        EXPECT_TRUE(c.first == 0 || c.first == SURFACE_WIDTH - 1 || c.second == 0 ||
            c.second == SURFACE_HEIGHT - 1 || edge.contains(c))
            << c.first << "," << c.second;
    for (const Cell& c : edge)
        EXPECT_TRUE(ring.contains(c)) << c.first << "," << c.second;
    for (const Cell& c : ring) {
        const double dx = static_cast<double>(c.first) - 100000.0, dy = static_cast<double>(c.second) - 200.0;
        EXPECT_NEAR(std::hypot(dx, dy), 100000.0, 1.0) << c.first << "," << c.second;
    }
    // A wide pen: the cells within half of it from the path, round the tip
    // of an ellipse a million cells long.
    const std::set<Cell> tip = PlanCells(PlanEllipse(-1000000, 190, 201, 211, DRAW_OUTLINE, 40));
    EXPECT_TRUE(tip.contains({220, 200})) << "20 beyond the tip";
    EXPECT_FALSE(tip.contains({221, 200}));
    EXPECT_TRUE(tip.contains({200, 180}) && !tip.contains({200, 179}));
    EXPECT_EQ(PlanEllipse(0, 0, 100, 100, DRAW_OUTLINE, 1 << 20).kind, PlanKind::Cells)
        << "a pen GDI takes minutes on";
    EXPECT_EQ(PlanCells(PlanEllipse(0, 0, 100, 100, DRAW_OUTLINE, 1 << 20)).size(),
        static_cast<size_t>(SURFACE_CELLS));
}

} // namespace
