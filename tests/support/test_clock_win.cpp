// Linked into a test program as one of its own sources, this TickCount is
// found first and the program's clock unit is never pulled from the library.
#include "support/test_clock.h"

#include <atomic>

#include "host/clock.h"

namespace {

std::atomic<uint32_t> Now = 0;

} // namespace

void SetTestClock(uint32_t now)
{
    Now = now;
}

uint32_t TickCount()
{
    return Now;
}
