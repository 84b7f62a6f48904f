// The shapes that cells and pixels are counted in, one of each for every
// room: a point, a rectangle of cells by its edges, and a rectangle of pixels
// by its corner and size. Free of the platform, and of every other room.
#pragma once

#include <cstdint>

// A cell or a pixel: x to the right, y down.
struct Point {
    int32_t x;
    int32_t y;
};

// A rectangle of cells: columns left .. right - 1, rows top .. bottom - 1.
struct CellRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// A rectangle of pixels: its top-left corner, which lies left of or above the
// origin on monitors left of or above the primary, and its size.
struct PixelRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
