// The input queues' rings and the records they hold, free of the platform so
// that the ring rules are tested natively. A ring of 256 slots holds at most
// 255 items: one slot stays free to tell full from empty.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "host/display_scale.h"
#include "host/mouse_point.h"

// A mouse position and button set. In the click queue, buttons is 1 for a
// left press and 2 for a right press; in a poll it is the bit set of the
// buttons held down (1 left, 2 right).
struct MouseState {
    int32_t x;
    int32_t y;
    int32_t buttons;
};

inline constexpr int RING_SLOTS = 256;

template <typename Item> struct InputRing {
    std::array<Item, RING_SLOTS> items;
    int write; // 0 to 255
    int read; // 0 to 255
};

template <typename Item> constexpr bool RingEmpty(const InputRing<Item>& ring)
{
    return ring.write == ring.read;
}

template <typename Item> constexpr bool RingFull(const InputRing<Item>& ring)
{
    return (ring.write + 1) % RING_SLOTS == ring.read;
}

// A full ring drops the new item and stays as it was.
template <typename Item> constexpr void RingPut(InputRing<Item>& ring, const std::type_identity_t<Item>& item)
{
    if (RingFull(ring))
        return;
    ring.items[ring.write] = item;
    ring.write = (ring.write + 1) % RING_SLOTS;
}

// The caller makes sure the ring is not empty.
template <typename Item> constexpr Item RingTake(InputRing<Item>& ring)
{
    const Item item = ring.items[ring.read];
    ring.read = (ring.read + 1) % RING_SLOTS;
    return item;
}

template <typename Item> constexpr void RingClear(InputRing<Item>& ring)
{
    ring.write = 0;
    ring.read = 0;
}

// A button press as the click queue keeps it, from the 32 bits of a mouse
// message's position, read as the mouse handlers read it: in the cells of a
// window that shows each cell as scale x scale pixels.
constexpr MouseState ClickFromPosition(uint32_t position, int32_t buttons, int32_t scale)
{
    const Point cell = CellPointFromLParam(position, scale);
    return {cell.x, cell.y, buttons};
}
