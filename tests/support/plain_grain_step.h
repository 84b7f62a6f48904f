// The grain step's rules stated plainly, one decision after another as they
// read, on a random state of its own: the yardstick that the program's step
// is compared with, cell for cell in the differential test and for speed in
// the benchmark. Written apart from the program's step on purpose.
#pragma once

#include <cstdint>

#include "sim/grain_step.h"
#include "sim/world.h"

namespace plain {

inline uint16_t Draw(GrainRandom& random)
{
    random.value = static_cast<uint16_t>(random.value + random.increment + 1);
    random.increment = static_cast<uint16_t>(random.increment + 1 + random.value);
    return random.value;
}

inline void StepGrains(uint8_t* s, uint32_t* grains, uint16_t count, GrainRandom& random)
{
    for (uint32_t p = 0; p < count; ++p) {
        const uint16_t c = static_cast<uint16_t>(count - p);
        const uint32_t f = grains[p];
        const uint8_t leave = s[f] == CELL_WALL ? CELL_WALL : CELL_EMPTY;
        const uint32_t x = f % SURFACE_WIDTH;
        const uint8_t left = s[f - 1];
        const uint8_t right = s[f + 1];
        int32_t d = SURFACE_WIDTH;
        uint32_t to = f;
        bool decided = false;
        if (x >= 328) {
            d = -SURFACE_WIDTH;
        } else if (f > 396u * SURFACE_WIDTH && right == 0 && s[f + SURFACE_WIDTH] != 0) {
            to = s[f + SURFACE_WIDTH + 1] != 0 ? f + 1 : f + SURFACE_WIDTH + 1;
            decided = true;
        }
        if (!decided) {
            const uint32_t ahead = f + d;
            const uint32_t behind = f - d;
            if (s[ahead] == 0) {
                if (s[ahead + d] == 0) {
                    to = ahead;
                } else if (Draw(random) > 0x4000) {
                    to = ahead;
                } else {
                    const bool aheadRightFree = s[ahead + 1] == 0;
                    const bool aheadLeftFree = s[ahead - 1] == 0;
                    if (aheadRightFree && !aheadLeftFree)
                        to = ahead + 1;
                    else if (aheadLeftFree && !aheadRightFree)
                        to = ahead - 1;
                    else
                        to = ahead;
                }
            } else {
                const bool behindFree = s[behind] == 0;
                bool rose = false;
                if (left != 0 && right != 0 && behindFree) {
                    rose = Draw(random) > 0x8000 || Draw(random) < 0x2000;
                } else if ((left != 0 || right != 0) && behindFree) {
                    rose = Draw(random) < 0x2000;
                }
                if (rose)
                    to = behind;
                else if (left == 0 && right != 0)
                    to = f - 1;
                else if (left != 0 && right == 0)
                    to = f + 1;
                else if (left != 0 && right != 0)
                    to = f;
                else
                    to = Draw(random) > 0x8000 ? f + 1 : f - 1;
            }
        }
        if (to != f) {
            s[f] = leave;
            s[to] = c % 4 == 0 ? CELL_GRAIN_DARK : CELL_GRAIN;
            grains[p] = to;
        }
    }
}

} // namespace plain
