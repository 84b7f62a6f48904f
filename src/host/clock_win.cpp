// The clock, from the performance counter: the tick counter of the system
// advances in steps of about 15.6 ms, too coarse for 30 ms frames.
#include "host/clock.h"

#include <windows.h>

#include "host/pacing.h"

uint32_t TickCount()
{
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return MillisecondsFromCounter(
        static_cast<uint64_t>(count.QuadPart), static_cast<uint64_t>(frequency.QuadPart));
}
