// A clock for tests of the frame services, linked in place of the program's:
// it runs at the real rate, but tests can set what it reads, to put the wrap
// of the 32-bit counter just ahead, say.
#pragma once

#include <cstdint>

// From now on the clock reads now and goes on from there.
void SetTestClock(uint32_t now);
