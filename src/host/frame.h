// Frame services: pump the window messages, copy the Surface to the window and
// pace the frames, all without ever blocking in a message loop of the
// platform's. Every message handler runs nested inside these calls.
#pragma once

#include <cstdint>

// Clock stamps at the end of the last pump or wait, and of the last wait; 0
// before the first. A LastPumpTick of 0 also means nothing was pumped yet.
extern uint32_t LastPumpTick;
extern uint32_t LastWaitTick;

// Handles every pending message, realizes a palette change noted meanwhile and
// stamps LastPumpTick. Meeting the quit message ends the process.
void PumpMessages();
// Handles messages as they arrive until the time is up: ms >= 0 counts from
// now, ms < 0 counts -ms from the end of the previous wait. Sleeps between
// messages. Then realizes a noted palette change and stamps both ticks.
void WaitSince(int32_t ms);
// Offered to applications with long work between frames: Korvel pumps every frame.
// PumpMessages, but only when interval ms have passed since the last stamp,
// or when nothing was ever pumped.
void PumpMessagesEvery(uint32_t interval);
// Sleeps until the thread's queue has input or ms pass; INFINITE waits for
// input alone. A wait that the system refuses sleeps instead, all of ms but no
// more than FAILED_WAIT_SLEEP_MS at a time, so that no caller's loop spins and
// messages are still handled between the sleeps. True when no input woke it.
bool SleepUntilInput(uint32_t ms);
inline constexpr uint32_t FAILED_WAIT_SLEEP_MS = 10;
// Realizes the window's palette if a change was noted, repainting the window
// when that remapped anything.
void RealizePendingPalette();
// Copies the Surface to the window's client area, as far as the last size
// notification reported it: the cells that changed since the last copy, or
// all of them when the window may show something else. Returns the copy's
// success flag.
int Present();
