// What the primitives hand to GDI for any 32-bit input: within the limits the
// figure itself, beyond them runs of exactly the cells the figure covers.
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>

#include "draw/draw_bounds.h"
#include "sim/world.h"

namespace {

using Cell = std::pair<int64_t, int64_t>;

std::set<Cell> RunCells(const DrawPlan& plan)
{
    std::set<Cell> cells;
    for (const Segment& run : plan.runs) {
        EXPECT_TRUE(run.x1 == run.x2 || run.y1 == run.y2) << "runs are straight";
        for (int64_t x = run.x1, y = run.y1; x != run.x2 || y != run.y2;
             x += (run.x2 > x) - (run.x2 < x), y += (run.y2 > y) - (run.y2 < y)) {
            EXPECT_TRUE(x >= 0 && x < SURFACE_WIDTH && y >= 0 && y < SURFACE_HEIGHT) << "inside the Surface";
            EXPECT_TRUE(cells.insert({x, y}).second) << "each cell once";
        }
    }
    return cells;
}

// The one-cell line of the drawing rules, worked out one step at a time with
// the rational slope kept exact: the reference the runs must match. The minor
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

TEST(DrawBounds, FiguresWithinTheLimitsGoToGdiAsTheyAre)
{
    const DrawPlan line = PlanLine(-GDI_COORD_LIMIT, 5, GDI_COORD_LIMIT, 7, GDI_PEN_LIMIT);
    EXPECT_EQ(line.kind, PlanKind::Direct);
    EXPECT_EQ(line.style, DRAW_OUTLINE);
    EXPECT_EQ(line.penWidth, GDI_PEN_LIMIT);
    EXPECT_EQ(line.a, -GDI_COORD_LIMIT);
    EXPECT_EQ(line.d, 7);
    const DrawPlan box = PlanBox(30, 20, 10, 5, DRAW_FILL | 8, 3);
    EXPECT_EQ(box.kind, PlanKind::Direct);
    EXPECT_EQ(box.style, DRAW_FILL | 8);
    EXPECT_EQ(box.a, 30) << "a reversed box goes as it came: both GDIs order it";
    const DrawPlan ellipse =
        PlanEllipse(0, 0, GDI_ELLIPSE_SIZE_LIMIT, 100, DRAW_OUTLINE, -GDI_ELLIPSE_PEN_LIMIT);
    EXPECT_EQ(ellipse.kind, PlanKind::Direct);
    EXPECT_EQ(ellipse.penWidth, GDI_ELLIPSE_PEN_LIMIT) << "a negative width draws as its magnitude";
    EXPECT_EQ(PlanBox(0, 0, 1, 1, 0, 0).kind, PlanKind::Direct)
        << "style 0 inside the limits is GDI's nothing";
}

TEST(DrawBounds, PenSpanIsTheMagnitude)
{
    EXPECT_EQ(PenSpan(0), 0);
    EXPECT_EQ(PenSpan(-7), 7);
    EXPECT_EQ(PenSpan(INT32_MIN), 2147483648LL);
    EXPECT_EQ(PenSpan(INT32_MAX), INT32_MAX);
}

TEST(DrawBounds, LongOneCellLinesBecomeTheirExactCells)
{
    struct Case {
        int64_t x1, y1, x2, y2;
    };
    const Case cases[] = {
        {INT32_MIN, 0, INT32_MAX, 0},
        {INT32_MAX, 401, INT32_MIN, 401},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MIN, 5, INT32_MAX, 100},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN},
        {-3LL * (1 << 29), -(1 << 29), 3LL * (1 << 29), 1 << 29},
        {7, INT32_MIN, 300, INT32_MAX},
        {100, 100, INT32_MAX, INT32_MAX - 5},
        {200, 200, INT32_MIN, 200},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        const DrawPlan plan = PlanLine(static_cast<int32_t>(c.x1), static_cast<int32_t>(c.y1),
            static_cast<int32_t>(c.x2), static_cast<int32_t>(c.y2), 0);
        ASSERT_EQ(plan.kind, PlanKind::Runs);
        EXPECT_EQ(plan.penWidth, 0);
        EXPECT_EQ(RunCells(plan), ReferenceLine(c.x1, c.y1, c.x2, c.y2))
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
        ASSERT_EQ(plan.kind, PlanKind::Runs);
        EXPECT_EQ(RunCells(plan), ReferenceLine(x1, y1, x2, y2)) << "direction " << dx << "," << dy;
    }
    // The scene's chute, (311, 18) to (327, 10), extended far both ways along
    // itself: GDI draws its first tie at (312, 17), the upper cell.
    const std::set<Cell> chute =
        RunCells(PlanLine(311 - 2 * (1 << 27), 18 + (1 << 27), 327 + 2 * (1 << 27), 10 - (1 << 27), 0));
    EXPECT_TRUE(chute.contains({312, 17}));
    EXPECT_FALSE(chute.contains({312, 18}));
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> near(-600, 900);
    for (int i = 0; i < 3000; ++i) {
        const int32_t x1 = i % 2 ? any(random) : near(random), y1 = any(random);
        const int32_t x2 = any(random), y2 = i % 3 ? near(random) : any(random);
        const DrawPlan plan = PlanLine(x1, y1, x2, y2, i % 2);
        if (plan.kind == PlanKind::Direct)
            continue; // all four happened to fall within the limits
        ASSERT_EQ(RunCells(plan), ReferenceLine(x1, y1, x2, y2))
            << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

TEST(DrawBounds, FarBoxEdgesMoveJustBeyondThePensReach)
{
    const DrawPlan ring = PlanBox(INT32_MIN, 10, INT32_MAX, 20, DRAW_OUTLINE, -1);
    ASSERT_EQ(ring.kind, PlanKind::Direct);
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
    ASSERT_EQ(wide.kind, PlanKind::Direct);
    EXPECT_EQ(wide.penWidth, 1000);
    EXPECT_LE(wide.a, -500) << "an edge the pen still reaches from stays beyond its reach";
    EXPECT_GT(wide.a, -600);
    EXPECT_EQ(wide.c, 100);
    EXPECT_EQ(wide.b, 50);
    EXPECT_GE(wide.d, SURFACE_HEIGHT + 500);

    EXPECT_EQ(PlanBox(INT32_MIN, 0, INT32_MAX, 9, 4, 0).kind, PlanKind::Skip) << "no style bit: nothing";
}

TEST(DrawBounds, PensTooWideForGdiCoverWhatTheirStrokeCovers)
{
    const DrawPlan all = PlanLine(100, 100, 101, 100, INT32_MIN);
    ASSERT_EQ(all.kind, PlanKind::Runs);
    EXPECT_EQ(all.penWidth, 0);
    EXPECT_EQ(RunCells(all).size(), static_cast<size_t>(SURFACE_CELLS));
    EXPECT_EQ(all.runs.size(), static_cast<size_t>(SURFACE_HEIGHT)) << "one run per row";

    // A stroke 2^20 wide whose edge, 2^19 away from its centre line, runs
    // along row 99: rows 0..99 covered, and nothing below.
    const DrawPlan edge = PlanLine(INT32_MIN, 99 - (1 << 19), INT32_MAX, 99 - (1 << 19), 1 << 20);
    std::set<Cell> want;
    for (int64_t y = 0; y <= 99; ++y)
        for (int64_t x = 0; x < SURFACE_WIDTH; ++x)
            want.insert({x, y});
    EXPECT_EQ(RunCells(edge), want);

    EXPECT_EQ(PlanLine(INT32_MIN, -(1 << 21), INT32_MAX, -(1 << 21), 1 << 20).kind, PlanKind::Skip);
    EXPECT_EQ(PlanLine(-(1 << 25), 0, -(1 << 24), 0, INT32_MAX).kind, PlanKind::Runs);

    // A ring wider than GDI takes around a box inside the Surface: all of it;
    // around a box far larger than the Surface: none of its inside.
    EXPECT_EQ(RunCells(PlanBox(10, 10, 20, 20, DRAW_OUTLINE, INT32_MAX)).size(),
        static_cast<size_t>(SURFACE_CELLS));
    EXPECT_TRUE(RunCells(PlanBox(-(1 << 24), -(1 << 24), 1 << 24, 1 << 24, DRAW_OUTLINE, 1 << 23)).empty());
    EXPECT_EQ(
        RunCells(PlanBox(-(1 << 24), -(1 << 24), 1 << 24, 1 << 24, DRAW_OUTLINE | DRAW_FILL, 1 << 23)).size(),
        static_cast<size_t>(SURFACE_CELLS));
}

TEST(DrawBounds, EllipsesTooLargeForGdi)
{
    const DrawPlan filled = PlanEllipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, DRAW_FILL, 0);
    ASSERT_EQ(filled.kind, PlanKind::Runs);
    EXPECT_EQ(RunCells(filled).size(), static_cast<size_t>(SURFACE_CELLS));
    EXPECT_TRUE(RunCells(PlanEllipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, DRAW_OUTLINE, 0)).empty())
        << "its outline is far outside";

    // A flat ellipse 2^32 cells long: across the Surface its rows are those of
    // its box, 100 to 109 (the far ends taper only billions of cells away).
    std::set<Cell> band;
    for (int64_t y = 100; y <= 109; ++y)
        for (int64_t x = 0; x < SURFACE_WIDTH; ++x)
            band.insert({x, y});
    EXPECT_EQ(RunCells(PlanEllipse(INT32_MIN, 100, INT32_MAX, 110, DRAW_FILL | DRAW_OUTLINE, 0)), band);

    // A circle of radius 10^5 around (10^5, 200): its left edge passes column
    // 0 at row 200; the outline's cells lie near the circle, the fill's inside.
    const std::set<Cell> ring = RunCells(PlanEllipse(0, 200 - 100000, 200001, 200 + 100001, DRAW_OUTLINE, 0));
    EXPECT_TRUE(ring.contains({0, 200}));
    for (const Cell& c : ring) {
        const double dx = c.first - 100000.0, dy = c.second - 200.0;
        EXPECT_NEAR(std::hypot(dx, dy), 100000.0, 1.0) << c.first << "," << c.second;
    }
    EXPECT_EQ(PlanEllipse(INT32_MAX - 10, 0, INT32_MAX, 10, DRAW_FILL, 0).kind, PlanKind::Skip);
    EXPECT_EQ(PlanEllipse(0, 0, 100, 100, DRAW_OUTLINE, 1 << 20).kind, PlanKind::Runs)
        << "a pen GDI takes minutes on";
    EXPECT_EQ(RunCells(PlanEllipse(0, 0, 100, 100, DRAW_OUTLINE, 1 << 20)).size(),
        static_cast<size_t>(SURFACE_CELLS));
}

} // namespace
