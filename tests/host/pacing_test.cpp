// The frame clock's arithmetic: waits counted from now or from the end of the
// previous wait, the pump interval, the wrap of the 32-bit counter.
#include <cstdint>
#include <gtest/gtest.h>

#include "host/pacing.h"

namespace {

struct WaitCase {
    const char* name;
    int32_t ms;
    uint32_t lastWaitTick;
    uint32_t now; // when the wait starts
    uint32_t start; // what it counts from
    uint32_t interval;
    uint32_t remainingNow;
};

TEST(PlanWait, CountsFromNowOrFromThePreviousWait)
{
    constexpr WaitCase cases[] = {
        {"-30, 40 ms after the last wait: time is up", -30, 1000, 1040, 1000, 30, 0},
        {"-30, 10 ms after: 20 ms more", -30, 1000, 1010, 1000, 30, 20},
        {"-30, exactly 30 ms after: up", -30, 1000, 1030, 1000, 30, 0},
        {"the very first -30: the uptime has passed", -30, 0, 5000000, 0, 30, 0},
        {"0 waits for nothing", 0, 1000, 7000, 7000, 0, 0},
        {"25 counts from now", 25, 1000, 7000, 7000, 25, 25},
        {"-30 across the wrap", -30, 0xFFFFFFF0u, 0x00000004u, 0xFFFFFFF0u, 30, 10},
        {"25 started just before the wrap", 25, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 25, 25},
        {"the most negative ms", INT32_MIN, 100, 100, 100, 0x80000000u, 0x80000000u},
    };
    for (const WaitCase& c : cases) {
        const WaitPlan plan = PlanWait(c.ms, c.now, c.lastWaitTick);
        EXPECT_EQ(plan.start, c.start) << c.name;
        EXPECT_EQ(plan.interval, c.interval) << c.name;
        EXPECT_EQ(RemainingWait(plan, c.now), c.remainingNow) << c.name;
    }
}

TEST(RemainingWait, RunsDownThroughTheWrapAndStaysZero)
{
    const WaitPlan plan = {0xFFFFFFFAu, 30}; // 6 ms before the wrap
    EXPECT_EQ(RemainingWait(plan, 0xFFFFFFFAu), 30u);
    EXPECT_EQ(RemainingWait(plan, 0xFFFFFFFFu), 25u);
    EXPECT_EQ(RemainingWait(plan, 0u), 24u);
    EXPECT_EQ(RemainingWait(plan, 23u), 1u);
    EXPECT_EQ(RemainingWait(plan, 24u), 0u);
    EXPECT_EQ(RemainingWait(plan, 5000u), 0u);
    EXPECT_EQ(Elapsed(3u, 0xFFFFFFFEu), 5u);
}

TEST(WaitEndStamp, TheDeadlineAfterSleepingOutNowOtherwise)
{
    const WaitPlan plan = {1000, 30};
    EXPECT_EQ(WaitEndStamp(plan, 1030, true), 1030u);
    EXPECT_EQ(WaitEndStamp(plan, 1031, true), 1030u); // woken a little late
    EXPECT_EQ(WaitEndStamp(plan, 1059, true), 1030u);
    EXPECT_EQ(WaitEndStamp(plan, 1060, true), 1060u); // a whole frame late
    EXPECT_EQ(WaitEndStamp(plan, 1031, false), 1031u); // ended by a message
    EXPECT_EQ(WaitEndStamp(plan, 1045, false), 1045u); // time up on entry
    EXPECT_EQ(WaitEndStamp({0xFFFFFFF0u, 30}, 0x0000000Fu, true), 0x0000000Eu);
    EXPECT_EQ(WaitEndStamp({500, 0}, 900, false), 900u);
}

struct PumpCase {
    uint32_t lastPumpTick;
    uint32_t now;
    bool due;
};

TEST(PumpDue, EveryHundredMilliseconds)
{
    constexpr PumpCase cases[] = {
        {0, 12345, true}, // nothing pumped yet
        {0, 50, true}, // nothing pumped yet, 50 ms after the system started
        {10000, 10050, false}, // 50 ms after the last pump
        {10000, 10099, false}, {10000, 10100, true}, // 100 ms after
        {0xFFFFFFC0u, 0x00000010u, false}, // 80 ms, across the wrap
        {0xFFFFFFC0u, 0x00000024u, true}, // 100 ms, across the wrap
    };
    for (const PumpCase& c : cases)
        EXPECT_EQ(PumpDue(c.lastPumpTick, c.now, 100), c.due) << c.lastPumpTick << " " << c.now;
}

TEST(MillisecondsFromCounter, WholeMillisecondsWrappingAt32Bits)
{
    EXPECT_EQ(MillisecondsFromCounter(0, 10000000), 0u);
    EXPECT_EQ(MillisecondsFromCounter(9999, 10000000), 0u);
    EXPECT_EQ(MillisecondsFromCounter(10000, 10000000), 1u);
    EXPECT_EQ(MillisecondsFromCounter(123456789, 10000000), 12345u);
    // 2^32 ms and one more, at a 3 GHz counter: no overflow, just the wrap.
    const uint64_t ghz3 = 3000000000ull;
    EXPECT_EQ(MillisecondsFromCounter((4294967296ull + 1) * 3000000, ghz3), 1u);
    // A counter far beyond 2^64 / 1000 still converts.
    EXPECT_EQ(MillisecondsFromCounter(0xFFFFFFFFFFFFFFFFull, 1000), 0xFFFFFFFFu);
}

} // namespace
