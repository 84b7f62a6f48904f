// How many pixels a cell takes on a scaled display, and which cell a pixel
// shows. A cell is always a square of a whole number of pixels, so that no
// wall or grain is smoothed or drawn unevenly.
#pragma once

#include <cstdint>

#include "host/mouse_point.h"
#include "sim/world.h"

// The DPI of a display at 100 %.
inline constexpr uint32_t BASE_DPI = 96;

// The whole factor nearest the display's scale, by ratio: the factor n is
// taken up to the scale sqrt(n(n + 1)) (141 %, 245 %, 346 %, ...), where the
// window would be as much too large at n + 1 as it is too small at n. So
// 125 % gives 1, 150 % and 175 % give 2, 250 % gives 3. A DPI of 0 (not
// known) gives 1.
constexpr int32_t ScaleForDpi(uint32_t dpi)
{
    const uint64_t squared = uint64_t{dpi} * dpi;
    int32_t scale = 1;
    while (squared >= uint64_t{BASE_DPI} * BASE_DPI * static_cast<uint64_t>(scale) * (scale + 1))
        ++scale;
    return scale;
}

// The largest whole factor up to wanted (1 always) whose window fits an area
// of that size: the client area of the Surface at the factor and the frame,
// the window's outer size less its client area, around it.
constexpr int32_t FittingScale(
    int32_t wanted, int32_t frameWidth, int32_t frameHeight, int32_t areaWidth, int32_t areaHeight)
{
    int32_t scale = wanted;
    while (scale > 1 &&
        (int64_t{SURFACE_WIDTH} * scale + frameWidth > areaWidth ||
            int64_t{SURFACE_HEIGHT} * scale + frameHeight > areaHeight))
        --scale;
    return scale < 1 ? 1 : scale;
}

// The cell that the pixel shows, each cell being scale pixels wide, for any
// pixel: one left of or above the window, as a captured mouse reports it,
// lies in the cell left of or above the first.
constexpr int32_t CellFromPixel(int32_t pixel, int32_t scale)
{
    return pixel >= 0 ? pixel / scale : -((-(pixel + 1)) / scale) - 1;
}

// The cell under a mouse position as the mouse messages carry it in lParam.
constexpr Point CellPointFromLParam(intptr_t lParam, int32_t scale)
{
    const Point pixel = MousePointFromLParam(lParam);
    return {CellFromPixel(pixel.x, scale), CellFromPixel(pixel.y, scale)};
}
