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

struct FitCase {
    int32_t wanted;
    int32_t areaWidth, areaHeight;
    int32_t scale;
};

TEST(FittingScale, TakesTheLargestWholeFactorUpToTheWantedOneThatFits)
{
    // A frame of 16 x 39 pixels, as Windows 10's at 150 %.
    constexpr FitCase cases[] = {
        {2, 1366, 728, 1}, // 1366 x 768 less a taskbar: 804 + 39 rows do not fit
        {2, 1366, 843, 2}, // just enough rows
        {2, 1366, 842, 1}, // one row short
        {2, 687, 2000, 1}, // one column short of 672 + 16
        {2, 688, 2000, 2},
        {3, 1280, 1024, 2}, // 1206 rows at 3 do not fit, 804 at 2 do
        {3, 1920, 1245, 3},
        {3, 1000, 400, 1}, // nothing fits: 1 all the same
        {1, 100, 100, 1},
        {0, 5000, 5000, 1}, // a factor below 1 is 1
        {5, 5000, 5000, 5},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(FittingScale(c.wanted, 16, 39, c.areaWidth, c.areaHeight), c.scale)
            << c.wanted << " in " << c.areaWidth << " x " << c.areaHeight;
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
