// The gate schedule: closed for 11 frames at start, then open for 11 to 800
// frames and closed for 11 to 960, at random, for ever.
#include "sim/gate.h"

uint32_t GateRandomState = 1;
int32_t GateClock = GATE_CLOCK_START;
uint32_t GateMoves = 0;

void SeedGateRandom(uint32_t seconds)
{
    GateRandomState = seconds;
}

int32_t GateRandom()
{
    GateRandomState = GateRandomState * 22695477u + 1u;
    return static_cast<int32_t>((GateRandomState >> 16) & 0x7FFF);
}

namespace {

void Add(GatePattern& pattern, GateDraw kind, int32_t x1, int32_t x2)
{
    pattern.strokes[pattern.count++] = {kind, x1, x2};
}

} // namespace

GatePattern ChooseGatePattern()
{
    GatePattern pattern = {};
    if (GateRandom() % 10 != 0) {
        const int32_t end = 85 + GateRandom() % 7;
        Add(pattern, GateDraw::LINE, 82, end);
        return pattern;
    }
    switch (GateRandom() % 4) {
    case 0:
        Add(pattern, GateDraw::LINE, 4, 300);
        break;
    case 1:
        for (int32_t x = 20; x < 280; x += 24)
            Add(pattern, GateDraw::PIXEL, x, x);
        break;
    case 2:
        for (int32_t x = 20; x < 280; x += 48)
            Add(pattern, GateDraw::LINE, x, x + 2);
        break;
    default:
        for (int32_t x = 20; x < 280; x += 8)
            Add(pattern, GateDraw::PIXEL, x, x);
        break;
    }
    return pattern;
}

GateAction GateDue()
{
    if (GateClock == GATE_CLOCK_CLOSE)
        return GateAction::CLOSE;
    if (GateClock == GATE_CLOCK_OPEN)
        return GateAction::OPEN;
    return GateAction::NONE;
}

void AdvanceGateClock(GateAction done)
{
    // After a closing the clock holds 801 to 1750, after an opening 1 to 790,
    // so each phase always reaches the value that ends it.
    if (done == GateAction::CLOSE)
        GateClock += GateRandom() % 950;
    else if (done == GateAction::OPEN)
        GateClock = GateRandom() % 790;
    if (done != GateAction::NONE)
        ++GateMoves;
    GateClock += 1;
}
