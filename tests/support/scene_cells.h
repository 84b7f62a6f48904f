// The application's scene written straight as cells, for platform-free runs of
// the grain step (benchmarks, native soak): the same walls as the scene that
// the application draws through GDI, the reservoir filled in column order.
#pragma once

#include <cstdint>

#include "sim/grain_step.h"
#include "sim/world.h"

namespace scene_cells {

inline void Line(uint8_t* cells, int x1, int y1, int x2, int y2, uint8_t value)
{
    // One cell per unit step along the major axis, end point excluded.
    const int dx = x2 - x1, dy = y2 - y1;
    const int steps = dx * dx > dy * dy ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
    for (int i = 0; i < steps; ++i) {
        const int x = x1 + (2 * dx * i + (dx >= 0 ? steps : -steps)) / (2 * steps);
        const int y = y1 + (2 * dy * i + (dy >= 0 ? steps : -steps)) / (2 * steps);
        if (x >= 0 && x < SURFACE_WIDTH && y >= 0 && y < SURFACE_HEIGHT)
            cells[CellIndex(x, y)] = value;
    }
}

inline void Ring(uint8_t* cells, int left, int top, int right, int bottom, uint8_t value)
{
    for (int x = left; x < right; ++x)
        cells[CellIndex(x, top)] = cells[CellIndex(x, bottom - 1)] = value;
    for (int y = top; y < bottom; ++y)
        cells[CellIndex(left, y)] = cells[CellIndex(right - 1, y)] = value;
}

// Builds the scene into cells (SURFACE_CELLS bytes) and the reservoir's grains
// into grains (room for GRAIN_CAPACITY); returns the grain count, 15190.
inline uint16_t Build(uint8_t* cells, uint32_t* grains)
{
    for (int i = 0; i < SURFACE_CELLS; ++i)
        cells[i] = CELL_EMPTY;
    Ring(cells, 0, 2, 312, 60, CELL_WALL); // reservoir
    Line(cells, 329, 1, 336, 6, CELL_WALL); // deflector
    Line(cells, 311, 2, 311, 18, CELL_EMPTY); // inlet
    Line(cells, 311, 18, 327, 10, CELL_WALL); // chute
    Line(cells, 327, 10, 327, 396, CELL_WALL); // lift wall
    uint16_t n = 0;
    for (int x = 1; x <= 310; ++x)
        for (int y = 10; y <= 58; ++y) {
            grains[n++] = CellIndex(x, y);
            cells[CellIndex(x, y)] = CELL_GRAIN;
        }
    Ring(cells, 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, CELL_WALL); // border
    return n;
}

// Opens the gate's narrow slot: x = 82 up to lastX.
inline void OpenNarrowSlot(uint8_t* cells, int lastX = 86)
{
    for (int x = 82; x <= lastX; ++x)
        cells[CellIndex(x, 59)] = CELL_EMPTY;
}

// The scene with the narrow slot open, run steps grain steps from the random
// source's fixed start; returns the grain count.
inline uint16_t BuildFlowing(uint8_t* cells, uint32_t* grains, int steps)
{
    RandomState = RANDOM_START;
    const uint16_t count = Build(cells, grains);
    OpenNarrowSlot(cells);
    for (int i = 0; i < steps; ++i)
        StepGrains(cells, grains, count);
    return count;
}

} // namespace scene_cells
