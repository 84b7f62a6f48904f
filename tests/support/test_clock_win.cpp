// Linked into a test program as one of its own sources, this TickCount is
// found first and the program's clock unit is never pulled from the library.
#include "support/test_clock.h"

#include <windows.h>

#include "host/clock.h"
#include "host/pacing.h"

namespace {

uint32_t Offset = 0;

uint32_t RealMilliseconds()
{
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return MillisecondsFromCounter(static_cast<uint64_t>(count.QuadPart),
                                   static_cast<uint64_t>(frequency.QuadPart));
}

} // namespace

void SetTestClock(uint32_t now)
{
    Offset = now - RealMilliseconds();
}

uint32_t TickCount()
{
    return RealMilliseconds() + Offset;
}
