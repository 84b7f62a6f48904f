// The reservoir fill: every grain in its cell, listed column by column.
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "sim/reservoir.h"

namespace {

TEST(FillReservoir, ColumnOrderOverTheReservoirOnly)
{
    std::vector<uint8_t> cells(SURFACE_CELLS, CELL_WALL);
    std::vector<uint32_t> grains(GRAIN_CAPACITY, 0xFFFFFFFFu);
    ASSERT_EQ(FillReservoir(cells.data(), grains.data()), 15190);
    for (int k = 0; k < 15190; ++k)
        ASSERT_EQ(grains[k], CellIndex(1 + k / 49, 10 + k % 49)) << k;
    EXPECT_EQ(grains[15190], 0xFFFFFFFFu);
    int grainCells = 0;
    for (int y = 0; y < SURFACE_HEIGHT; ++y) {
        for (int x = 0; x < SURFACE_WIDTH; ++x) {
            const bool inside = x >= 1 && x <= 310 && y >= 10 && y <= 58;
            EXPECT_EQ(cells[CellIndex(x, y)], inside ? CELL_GRAIN : CELL_WALL) << x << "," << y;
            grainCells += inside;
        }
    }
    EXPECT_EQ(grainCells, 15190);
}

} // namespace
