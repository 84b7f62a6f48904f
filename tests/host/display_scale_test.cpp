// The whole factor for a display's DPI and the cell under a pixel at it.
#include <gtest/gtest.h>

#include "host/display_scale.h"

namespace {

struct DpiCase {
    uint32_t dpi;
    int32_t scale;
};

TEST(ScaleForDpi, TakesTheWholeFactorNearestByRatio)
{
    constexpr DpiCase cases[] = {
        {0, 1}, {72, 1}, {96, 1}, // 100 %
        {120, 1}, // 125 %: 1 is 0.8 of the size asked, 2 would be 1.6
        {135, 1}, {136, 2}, // either side of 96 x sqrt(2)
        {144, 2}, // 150 %: 2 is 1.33, 1 would be 0.67
        {168, 2}, // 175 %
        {192, 2}, {216, 2}, // 200 %, 225 %
        {235, 2}, {236, 3}, // either side of 96 x sqrt(6)
        {240, 3}, {288, 3}, // 250 %, 300 %
        {332, 3}, {333, 4}, // either side of 96 x sqrt(12)
        {480, 5}, // 500 %
    };
    for (const DpiCase& c : cases)
        EXPECT_EQ(ScaleForDpi(c.dpi), c.scale) << c.dpi;
}

struct PixelCase {
    int32_t pixel;
    int32_t scale;
    int32_t cell;
};

TEST(CellFromPixel, FloorsOnBothSidesOfTheWindowsEdge)
{
    constexpr PixelCase cases[] = {
        {0, 1, 0},
        {335, 1, 335},
        {-1, 1, -1},
        {-7, 1, -7},
        {0, 2, 0},
        {1, 2, 0},
        {2, 2, 1},
        {671, 2, 335},
        {-1, 2, -1},
        {-2, 2, -1},
        {-3, 2, -2},
        {5, 3, 1},
        {6, 3, 2},
        {-3, 3, -1},
        {-4, 3, -2},
        {-32768, 2, -16384},
        {32767, 2, 16383},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(CellFromPixel(c.pixel, c.scale), c.cell) << c.pixel << " at " << c.scale;
}

} // namespace
