// The rasteriser's own contract with the plans: rows of cells become clipped,
// banded rectangles, and the distance to an ellipse's path is the true one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

#include "draw/cell_raster.h"

namespace {

using Rect = std::array<int32_t, 4>; // left, top, right, bottom

std::vector<Rect> Bands(const SurfaceRows& rows)
{
    std::vector<Rect> bands;
    for (const CellRect& r : CellBands(rows))
        bands.push_back({r.left, r.top, r.right, r.bottom});
    return bands;
}

TEST(CellRaster, RowsBecomeClippedBandsOfAlikeRows)
{
    SurfaceRows rows;
    rows[0] = {-50, 400}; // clipped to the Surface's width
    rows[1] = {-50, 400};
    rows[2] = {10, 20, 13, 15}; // a hole splits the row
    rows[3] = {10, 20, 13, 15};
    rows[4] = {10, 21, 13, 15}; // another end: a band of its own
    rows[5] = {5, 5};
    rows[7] = {7, 30, 0, 7}; // the hole takes its left end; row 6 is empty
    rows[SURFACE_HEIGHT - 1] = {SURFACE_WIDTH, SURFACE_WIDTH + 9}; // wholly to the right
    const std::vector<Rect> want = {{0, 0, SURFACE_WIDTH, 2}, {10, 2, 13, 4}, {16, 2, 21, 4}, {10, 4, 13, 5},
        {16, 4, 22, 5}, {5, 5, 6, 6}, {8, 7, 31, 8}};
    EXPECT_EQ(Bands(rows), want);

    SurfaceRows whole;
    whole.fill({0, SURFACE_WIDTH - 1});
    EXPECT_EQ(Bands(whole), (std::vector<Rect>{{0, 0, SURFACE_WIDTH, SURFACE_HEIGHT}}));
}

TEST(CellRaster, PathDistanceIsTheTrueDistance)
{
    // A circle of radius 100 round (50, 60), and a flat ellipse whose nearest
    // path point to a point inside near its end is not on an axis.
    const EllipsePath circle = PathOfBox(-50, -40, 150, 160);
    EXPECT_DOUBLE_EQ(circle.cx, 50);
    EXPECT_DOUBLE_EQ(circle.ex, 100);
    for (const auto& [x, y, want] : {std::array{50.0, 60.0, 100.0}, std::array{50.0 + 30, 60.0 + 40, 50.0},
             std::array{50.0 - 300, 60.0 + 400, 400.0}, std::array{150.0, 60.0, 0.0}})
        EXPECT_NEAR(PathDistance(circle, x, y), want, 1e-6) << x << "," << y;
    const EllipsePath flat = PathOfBox(-200, -10, 200, 10); // semi-axes 200 and 10
    // Inside near its end, on its long axis short of and beyond the centre of
    // curvature of its end, and outside.
    for (const auto& [x, y] :
        {std::array{195.0, 1.0}, std::array{150.0, 0.0}, std::array{199.8, 0.0}, std::array{-250.0, 30.0}}) {
        double best = INFINITY;
        for (int i = 0; i <= 400000; ++i) {
            const double t = 2 * std::numbers::pi * i / 400000;
            best = std::min(best, std::hypot(200 * std::cos(t) - x, 10 * std::sin(t) - y));
        }
        EXPECT_NEAR(PathDistance(flat, x, y), best, 1e-4) << x << "," << y;
    }
}

} // namespace
