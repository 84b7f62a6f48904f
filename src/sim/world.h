// The shape of the world: the Surface's geometry and what its cells hold.
// Shared by the grain step and everything that draws or reads cells.
#pragma once

#include <cstdint>

inline constexpr int SURFACE_WIDTH = 336;
inline constexpr int SURFACE_HEIGHT = 402;
inline constexpr int SURFACE_CELLS = SURFACE_WIDTH * SURFACE_HEIGHT;

inline constexpr uint8_t CELL_EMPTY = 0;
inline constexpr uint8_t CELL_WALL = 1;
inline constexpr uint8_t CELL_GRAIN = 2;
inline constexpr uint8_t CELL_GRAIN_DARK = 3;

// Room in the grain list: 16000 cell indices, 64000 bytes.
inline constexpr int GRAIN_CAPACITY = 16000;

constexpr uint32_t CellIndex(int x, int y)
{
    return static_cast<uint32_t>(y * SURFACE_WIDTH + x);
}
