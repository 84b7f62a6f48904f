// A mouse position as the mouse messages carry it in lParam: x in the low 16
// bits, y in the next 16, each a signed number. While the mouse is captured a
// position left of or above the client area arrives, and it must read as
// negative, not as 65536 less its distance from the edge.
#pragma once

#include <cstdint>

#include "geometry/geometry.h"

constexpr Point MousePointFromLParam(intptr_t lParam)
{
    const auto bits = static_cast<uintptr_t>(lParam);
    return {static_cast<int16_t>(static_cast<uint16_t>(bits)),
        static_cast<int16_t>(static_cast<uint16_t>(bits >> 16))};
}
