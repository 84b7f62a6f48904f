// The grain list and the reservoir fill that gives every grain its place.
#include "sim/reservoir.h"

std::array<uint32_t, GRAIN_CAPACITY> GrainList = {};
uint16_t GrainCount = 0;

uint16_t FillReservoir(uint8_t* surface, uint32_t* grains)
{
    uint16_t n = 0;
    for (int x = RESERVOIR_LEFT; x <= RESERVOIR_RIGHT; ++x) {
        for (int y = RESERVOIR_TOP; y <= RESERVOIR_BOTTOM; ++y) {
            grains[n] = CellIndex(x, y);
            surface[grains[n]] = CELL_GRAIN;
            ++n;
        }
    }
    return n;
}
