// One step of every grain, and the private random source that decides its
// ties. Platform-free: the world is a plain array of cells.
#pragma once

#include <cstdint>

#include "sim/world.h"

// The step's 16-bit generator; both words wrap modulo 65536. It starts from
// (1, 129) at every program start and is never seeded from the clock, so the
// grains' motion depends only on the world and the draws made so far.
struct GrainRandom {
    uint16_t value;
    uint16_t increment;
};
extern GrainRandom RandomState;

inline constexpr GrainRandom RANDOM_START = {1, 129};

uint16_t NextRandom();

// The shade a grain at that list position takes when it moves: every fourth
// position, counted from the end of the list, is dark.
constexpr uint8_t GrainShade(uint32_t position, uint32_t count)
{
    return (count - position) % 4 == 0 ? CELL_GRAIN_DARK : CELL_GRAIN;
}

// Moves each of the first count grains, in list order, by at most one cell,
// rewriting the two cells concerned at once. Relies on a whole border of
// occupied cells and on every grain lying inside it.
void StepGrains(uint8_t* surface, uint32_t* grains, uint16_t count);
