// The arithmetic of the frame services' clock, free of the platform: times are
// milliseconds of a 32-bit counter that wraps, and every elapsed time is an
// unsigned difference modulo 2^32, so the wrap never disturbs the pacing.
#pragma once

#include <cstdint>

constexpr uint32_t Elapsed(uint32_t now, uint32_t then)
{
    return now - then;
}

// What a wait waits for: interval milliseconds from start.
struct WaitPlan {
    uint32_t start;
    uint32_t interval;
};

// ms >= 0 counts from now; ms < 0 counts -ms from the end of the previous
// wait. The negation is done unsigned, so even the most negative ms is a
// well-defined interval.
constexpr WaitPlan PlanWait(int32_t ms, uint32_t now, uint32_t lastWaitTick)
{
    if (ms >= 0)
        return {now, static_cast<uint32_t>(ms)};
    return {lastWaitTick, 0u - static_cast<uint32_t>(ms)};
}

// Milliseconds still to wait at now; 0 once the time is up.
constexpr uint32_t RemainingWait(WaitPlan plan, uint32_t now)
{
    const uint32_t elapsed = Elapsed(now, plan.start);
    return elapsed < plan.interval ? plan.interval - elapsed : 0;
}

// Whether a pump every interval ms is due: always when nothing was pumped yet
// (a stamp of 0), otherwise once interval ms have passed since the stamp.
constexpr bool PumpDue(uint32_t lastPumpTick, uint32_t now, uint32_t interval)
{
    return lastPumpTick == 0 || Elapsed(now, lastPumpTick) >= interval;
}

// Milliseconds, wrapping at 2^32, of a counter that runs at frequency counts
// a second. Split so that the product cannot overflow 64 bits for any count.
constexpr uint32_t MillisecondsFromCounter(uint64_t count, uint64_t frequency)
{
    const uint64_t whole = count / frequency;
    const uint64_t part = count % frequency;
    return static_cast<uint32_t>(whole * 1000 + part * 1000 / frequency);
}
