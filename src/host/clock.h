// The frame services' clock: milliseconds since the system started, with a
// resolution of 1 ms, wrapping at 2^32. It lives alone in its own unit so
// that test programs can link a clock of their own in its place.
#pragma once

#include <cstdint>

uint32_t TickCount();
