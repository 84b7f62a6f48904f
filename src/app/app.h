// The world that the three programs share: the palette, the scene, the gate
// and the frame's work. The start-up steps and the frame's work are separate
// functions so that a program without a window can run the very same world.
#pragma once

#include <cstdint>

// Builds the four colours: empty black, wall green, and the two grain shades.
void BuildPalette();
// Draws the scene's walls into an emptied Surface: the reservoir, the
// deflector, the inlet, the chute and the lift wall.
void BuildScene();
// The one-cell wall ring around the whole Surface that keeps every grain in.
void DrawBorder();
// Makes the whole gate row wall again, grains lying in it included.
void CloseGate();
// Draws one opening pattern, chosen with GateRandom, into the gate row.
void OpenGate();
// One frame's tick of the gate clock: closes or opens the gate when due.
void TickGateClock();
// The frame's work on the world: one step of every grain, then the gate.
void AdvanceFrame();
// Frames are paced this far apart, counted from the end of the previous wait.
inline constexpr int32_t FRAME_PERIOD_MS = 30;

// Builds the whole world as the program starts it: seeds the gate with seed,
// draws the palette, the scene, the reservoir's grains, the scene script and
// the border into the Surface. Draws into the Surface only.
void BuildWorld(uint32_t seed);
// The world as a new run starts it, on the palette there is: the gate clock,
// both random generators (the gate's seeded with seed), the scene, the
// reservoir's grains, the scene script and the border.
void ResetWorld(uint32_t seed);
