// Mouse positions out of lParam: a captured drag reports places left of and
// above the window as negative numbers, which must not wrap to the far edge.
#include <gtest/gtest.h>

#include "host/mouse_point.h"

namespace {

struct Case {
    uint32_t lParam; // the 32 bits the message carries
    int32_t x;
    int32_t y;
};

TEST(Point, TakesEachHalfAsASigned16BitNumber)
{
    constexpr Case cases[] = {
        {0x00000000, 0, 0}, {0x0191014F, 335, 401}, {0x0005FFFB, -5, 5}, // left of the window
        {0xFFF40010, 16, -12}, // above it
        {0xFFFFFFFF, -1, -1}, {0x7FFF8000, -32768, 32767},
        {0x00640C80, 3200, 100}, // far right of it, still positive
    };
    for (const Case& c : cases) {
        // Zero- or sign-extended to a 64-bit LPARAM, the point is the same.
        for (const intptr_t lParam :
            {static_cast<intptr_t>(c.lParam), static_cast<intptr_t>(static_cast<int32_t>(c.lParam))}) {
            const Point p = MousePointFromLParam(lParam);
            EXPECT_EQ(p.x, c.x) << std::hex << c.lParam;
            EXPECT_EQ(p.y, c.y) << std::hex << c.lParam;
        }
    }
}

} // namespace
