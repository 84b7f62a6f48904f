// The chain of outline points and the union of stamps along it, without GDI:
// the chain's steps must each have a stamp, and the polylines must set
// exactly the stamps' cells within the Surface. That those are the cells of
// Wine's Ellipse is wide_ellipse_tests' to show.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>

#include "draw/ellipse_strokes.h"
#include "sim/world.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;

TEST(EllipseStrokes, OutlinePointsAreAClosedChainOfUnitStepsInTheBox)
{
    struct Box {
        int32_t left, top, right, bottom;
    };
    std::vector<Box> boxes = {{10, 10, 320, 390}, {-20000, -10000, 150, 10000}, {320, 390, 10, 10},
        {0, 0, 32768, 3}, {7, -5, 10, 32763}};
    for (int32_t w = 3; w <= 40; ++w)
        for (int32_t h = 3; h <= 40; ++h)
            boxes.push_back({100, 200, 100 + w, 200 + h});
    std::vector<Point> points;
    for (const Box& box : boxes) {
        EllipseOutlinePoints(box.left, box.top, box.right, box.bottom, points);
        const int32_t l = std::min(box.left, box.right), r = std::max(box.left, box.right) - 1;
        const int32_t t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom) - 1;
        ASSERT_FALSE(points.empty());
        std::set<Cell> cells;
        int32_t lowX = r, highX = l, lowY = b, highY = t;
        for (size_t i = 0; i < points.size(); ++i) {
            const Point p = points[i], q = points[(i + 1) % points.size()];
            ASSERT_LE(std::abs(q.x - p.x), 1) << box.left << "," << box.top << " point " << i;
            ASSERT_LE(std::abs(q.y - p.y), 1) << box.left << "," << box.top << " point " << i;
            cells.insert({p.x, p.y});
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
        EXPECT_EQ(std::make_pair(lowX, highX), std::make_pair(l, r)) << box.left << "," << box.top;
        // A narrow one stops short of its top and bottom rows, as Wine's does.
        EXPECT_TRUE(lowY >= t && highY <= b) << box.left << "," << box.top;
        for (const auto& [x, y] : cells)
            EXPECT_TRUE(cells.contains({l + r - x, y}) && cells.contains({x, t + b - y}))
                << box.left << "," << box.top << ": " << x << "," << y << " unmirrored";
    }
    for (const Box& thin : {Box{5, 5, 7, 100}, Box{5, 5, 100, 7}, Box{5, 5, 5, 100}, Box{9, 9, 8, 8}}) {
        EllipseOutlinePoints(thin.left, thin.top, thin.right, thin.bottom, points);
        EXPECT_TRUE(points.empty()) << "GDI draws a box " << thin.right - thin.left << " across as a box";
    }
}

// The cells a one-cell polyline sets, by GDI's rules for the segments
// StrokedOutline makes: one along a row, a column or a diagonal sets every
// cell but its end (a single step just its start). False for any other.
bool PolylineCells(const Point* vertices, uint32_t count, std::set<Cell>& cells)
{
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const Point p = vertices[i], q = vertices[i + 1];
        const int32_t dx = q.x - p.x, dy = q.y - p.y;
        if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
            const int32_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
            for (Point c = p; c.x != q.x || c.y != q.y; c.x += sx, c.y += sy)
                cells.insert({c.x, c.y});
        } else {
            return false;
        }
    }
    return true;
}

// Stamps of random rows, far enough across to span words of the lines' bits,
// along chains partly off every edge: the polylines' cells against the
// stamps'.
TEST(EllipseStrokes, PolylinesSetTheStampsCellsWithinTheSurface)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> offset(-70, 70), rows(1, 6);
    std::uniform_int_distribution<int32_t> corner(-150, 500), size(3, 700);
    std::vector<Point> points, vertices;
    std::vector<uint32_t> counts;
    for (int round = 0; round < 60; ++round) {
        StrokeStamps stamps;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                for (int32_t i = (dx == 0 && dy == 0) ? 6 : rows(random); i < 6; ++i) {
                    const int32_t a = offset(random), b = offset(random);
                    stamps.lines[ALONG_ROWS][StampIndex(dx, dy)].push_back(
                        {offset(random) / 4, std::min(a, b), std::max(a, b)});
                }
        FinishStamps(stamps);
        const int32_t left = corner(random), top = corner(random);
        EllipseOutlinePoints(left, top, left + size(random), top + size(random), points);
        std::set<Cell> want;
        for (size_t i = 0; i < points.size(); ++i) {
            const Point p = points[i], q = points[(i + 1) % points.size()];
            for (const StampLine& row : stamps.lines[ALONG_ROWS][StampIndex(q.x - p.x, q.y - p.y)])
                for (int32_t x = p.x + row.from; x <= p.x + row.to; ++x)
                    if (x >= 0 && x < SURFACE_WIDTH && p.y + row.offset >= 0 &&
                        p.y + row.offset < SURFACE_HEIGHT)
                        want.insert({x, p.y + row.offset});
        }
        StrokedOutline(points, stamps, vertices, counts);
        std::set<Cell> got;
        size_t at = 0;
        for (const uint32_t count : counts) {
            ASSERT_GE(count, 2u) << "GDI draws no polyline of fewer vertices";
            ASSERT_LE(at + count, vertices.size());
            ASSERT_TRUE(PolylineCells(&vertices[at], count, got))
                << "round " << round << ", polyline at " << at;
            at += count;
        }
        EXPECT_EQ(at, vertices.size());
        EXPECT_EQ(got, want) << "round " << round << ", box at " << left << "," << top;
    }
}

} // namespace
