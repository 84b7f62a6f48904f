// The gate cycle, free of the platform: the application's own random
// generator, the gate clock and the choice of an opening pattern. The drawing
// of the gate row goes through the primitives (app.h).
#pragma once

#include <array>
#include <cstdint>

// The generator of the gate schedule and patterns, apart from the grain
// step's own: state = state * 22695477 + 1 (mod 2^32) per draw.
extern uint32_t GateRandomState; // 1 before seeding
void SeedGateRandom(uint32_t seconds);
// The next draw, 0 to 32767.
int32_t GateRandom();

inline constexpr int32_t GATE_ROW = 59;
// The gate row spans x = 0 to 311, the reservoir's floor.
inline constexpr int32_t GATE_END = 312;

inline constexpr int32_t GATE_CLOCK_START = 1750;
inline constexpr int32_t GATE_CLOCK_CLOSE = 800;
inline constexpr int32_t GATE_CLOCK_OPEN = 1760;
// Counts frames; only the values GATE_CLOCK_CLOSE and GATE_CLOCK_OPEN act.
extern int32_t GateClock;
// How often the gate has opened or closed, so that what else changes its row
// can tell whether the row is still as it left it.
extern uint32_t GateMoves;

// One draw of an opening pattern into the gate row with the empty colour: a
// single cell x1, or a line from x1 toward x2 (x2 itself left out).
enum class GateDraw : uint8_t { PIXEL, LINE };
struct GateStroke {
    GateDraw kind;
    int32_t x1;
    int32_t x2;
};
struct GatePattern {
    std::array<GateStroke, 33> strokes;
    int count;
};
// Draws from GateRandom which of the five patterns opens the gate: mostly a
// slot of 3 to 9 cells at x = 82, rarely the whole floor, 11 single holes, 6
// double holes or 33 single holes.
GatePattern ChooseGatePattern();

enum class GateAction : uint8_t { NONE, CLOSE, OPEN };
// What the gate must do in this frame's tick of the clock.
GateAction GateDue();
// Ends the frame's tick once the gate was closed or opened as due: draws the
// length of the phase that begins, and counts the frame.
void AdvanceGateClock(GateAction done);
