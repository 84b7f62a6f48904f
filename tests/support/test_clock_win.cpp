// Linked into a test program as one of its own sources, this TickCount is
// found first and the program's clock unit is never pulled from the library.
#include "support/test_clock.h"

#include <mutex>
#include <windows.h>

#include "host/clock.h"
#include "host/pacing.h"

namespace {

struct Clock {
    uint32_t start; // the reading when it was set or started
    bool running;
    uint64_t startedAt; // the performance counter when it started
    uint32_t lateFrom;
    uint32_t late;
};

std::mutex Guard;
Clock State = {};

uint64_t RealCounter()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<uint64_t>(count.QuadPart);
}

} // namespace

void SetTestClock(uint32_t now)
{
    const std::lock_guard<std::mutex> lock(Guard);
    State = {now, false, 0, 0, 0};
}

void RunTestClock(uint32_t now, uint32_t lateFrom, uint32_t late)
{
    const std::lock_guard<std::mutex> lock(Guard);
    State = {now, true, RealCounter(), lateFrom, late};
}

uint32_t TickCount()
{
    const std::lock_guard<std::mutex> lock(Guard);
    if (!State.running)
        return State.start;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const uint32_t ran =
        MillisecondsFromCounter(RealCounter() - State.startedAt, static_cast<uint64_t>(frequency.QuadPart));
    const uint32_t now = State.start + ran;
    // Reached lateFrom: read as a signed distance, so a reading just short
    // of it is not taken for one far beyond.
    return static_cast<int32_t>(Elapsed(now, State.lateFrom)) >= 0 ? now + State.late : now;
}
