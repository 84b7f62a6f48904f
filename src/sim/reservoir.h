// The grains: the list of their cells, and the reservoir full of them at
// start. Platform-free: it writes cells straight into the world.
#pragma once

#include <array>
#include <cstdint>

#include "sim/world.h"

// The cell index of every grain; the first GrainCount entries are in use.
extern std::array<uint32_t, GRAIN_CAPACITY> GrainList;
extern uint16_t GrainCount;

// The reservoir's grains: x = 1 to 310, y = 10 to 58, rows 3 to 9 left empty.
inline constexpr int RESERVOIR_LEFT = 1;
inline constexpr int RESERVOIR_RIGHT = 310;
inline constexpr int RESERVOIR_TOP = 10;
inline constexpr int RESERVOIR_BOTTOM = 58;
inline constexpr int RESERVOIR_GRAINS =
    (RESERVOIR_RIGHT - RESERVOIR_LEFT + 1) * (RESERVOIR_BOTTOM - RESERVOIR_TOP + 1);
static_assert(RESERVOIR_GRAINS == 15190 && RESERVOIR_GRAINS <= GRAIN_CAPACITY);

// Puts a grain into every reservoir cell, column by column, and lists them in
// that order; returns the number of grains, RESERVOIR_GRAINS.
uint16_t FillReservoir(uint8_t* surface, uint32_t* grains);
