// The input queues' ring rules, and the click position taken from a mouse
// message.
#include <cstdint>
#include <gtest/gtest.h>

#include "host/input_ring.h"

namespace {

TEST(InputRing, HoldsAtMost255AndDropsTheNewestWhenFull)
{
    InputRing<uint8_t> ring = {};
    EXPECT_TRUE(RingEmpty(ring));
    for (int i = 0; i < 255; ++i)
        RingPut(ring, static_cast<uint8_t>(i));
    EXPECT_TRUE(RingFull(ring));
    RingPut(ring, 200); // the 256th: dropped, nothing else changes
    EXPECT_EQ(ring.write, 255);
    EXPECT_EQ(ring.read, 0);

    EXPECT_EQ(RingTake(ring), 0);
    RingPut(ring, 77); // one take makes room for exactly one more
    EXPECT_TRUE(RingFull(ring));
    EXPECT_EQ(ring.write, 0);
    for (int i = 1; i < 255; ++i)
        EXPECT_EQ(RingTake(ring), i);
    EXPECT_EQ(RingTake(ring), 77);
    EXPECT_TRUE(RingEmpty(ring));
}

TEST(InputRing, KeepsOrderAcrossTheWrapAndClears)
{
    InputRing<MouseState> ring = {};
    ring.write = ring.read = 254;
    for (int i = 0; i < 4; ++i)
        RingPut(ring, MouseState{i, -i, 1 + i % 2});
    EXPECT_EQ(ring.write, 2);
    for (int i = 0; i < 4; ++i) {
        const MouseState s = RingTake(ring);
        EXPECT_EQ(s.x, i);
        EXPECT_EQ(s.y, -i);
        EXPECT_EQ(s.buttons, 1 + i % 2);
    }
    EXPECT_TRUE(RingEmpty(ring));
    RingPut(ring, MouseState{1, 2, 1});
    RingClear(ring);
    EXPECT_TRUE(RingEmpty(ring));
    EXPECT_EQ(ring.write, 0);
    EXPECT_EQ(ring.read, 0);
}

struct PositionCase {
    uint32_t position;
    int32_t scale;
    int32_t x;
    int32_t y;
};

TEST(ClickFromPosition, ReadsBothHalvesAsSignedCellsAtTheWindowsScale)
{
    constexpr PositionCase cases[] = {
        {0x00000000, 1, 0, 0},
        {0x01910147, 1, 327, 401},
        {0x0005FFFF, 1, -1, 5}, // left of the client area
        {0xFFFE0010, 1, 16, -2}, // above it
        {0x80007FFF, 1, 32767, -32768},
        // Two pixels a cell: the pixel's cell, and left of or above the
        // window the cells beyond the first.
        {0x03230299, 2, 332, 401},
        {0x0005FFFF, 2, -1, 2},
        {0xFFFD0011, 2, 8, -2},
    };
    for (const PositionCase& c : cases) {
        const MouseState s = ClickFromPosition(c.position, 2, c.scale);
        EXPECT_EQ(s.x, c.x) << std::hex << c.position;
        EXPECT_EQ(s.y, c.y) << std::hex << c.position;
        EXPECT_EQ(s.buttons, 2);
    }
}

} // namespace
