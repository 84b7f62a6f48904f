// The gate cycle without drawing: the seeded generator, the pattern choice,
// and the schedule over a long run of the clock.
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "sim/gate.h"

namespace {

// The generator's state as the program starts, before any test seeds it.
const uint32_t StateAtLoad = GateRandomState;

TEST(GateRandom, DrawsFromTheSeededState)
{
    GateRandomState = StateAtLoad; // as before seeding
    for (int32_t value : {346, 130, 10982, 1090, 11656})
        EXPECT_EQ(GateRandom(), value);

    SeedGateRandom(1700000000);
    for (int32_t value : {18382, 27381, 8621, 85, 10834})
        EXPECT_EQ(GateRandom(), value);
    EXPECT_EQ(GateRandomState, 710055917u);
}

// The cells of the gate row that a pattern empties.
std::set<int32_t> Emptied(const GatePattern& pattern)
{
    std::set<int32_t> cells;
    for (int i = 0; i < pattern.count; ++i) {
        const GateStroke& s = pattern.strokes[i];
        if (s.kind == GateDraw::PIXEL)
            cells.insert(s.x1);
        for (int32_t x = s.x1; s.kind == GateDraw::LINE && x < s.x2; ++x)
            cells.insert(x);
    }
    return cells;
}

TEST(ChooseGatePattern, EveryPatternOfTheTableAndNothingElse)
{
    // The table's rows: the slot at each of its 7 widths, then the rare four.
    std::vector<std::set<int32_t>> table;
    for (int32_t last = 84; last <= 90; ++last) {
        std::set<int32_t> slot;
        for (int32_t x = 82; x <= last; ++x)
            slot.insert(x);
        table.push_back(slot);
    }
    std::set<int32_t> floor, singles24, doubles48, singles8;
    for (int32_t x = 4; x <= 299; ++x)
        floor.insert(x);
    for (int32_t x = 20; x < 280; x += 24)
        singles24.insert(x);
    for (int32_t x = 20; x < 280; x += 48)
        doubles48.insert({x, x + 1});
    for (int32_t x = 20; x < 280; x += 8)
        singles8.insert(x);
    EXPECT_EQ(floor.size(), 296u);
    EXPECT_EQ(singles24.size(), 11u);
    EXPECT_EQ(doubles48.size(), 12u);
    EXPECT_EQ(singles8.size(), 33u);
    table.insert(table.end(), {floor, singles24, doubles48, singles8});

    SeedGateRandom(12345);
    std::vector<int> seen(table.size(), 0);
    for (int n = 0; n < 20000; ++n) {
        const std::set<int32_t> cells = Emptied(ChooseGatePattern());
        int row = -1;
        for (size_t i = 0; i < table.size(); ++i)
            if (cells == table[i])
                row = static_cast<int>(i);
        ASSERT_GE(row, 0) << "a pattern outside the table, draw " << n;
        ++seen[row];
        EXPECT_GE(*cells.begin(), 4);
        EXPECT_LE(*cells.rbegin(), 299);
    }
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_GT(seen[i], 0) << "table row " << i << " never chosen";
    // Nine in ten are the slot; each rare pattern about 1 in 40.
    int slots = 0;
    for (int i = 0; i < 7; ++i)
        slots += seen[i];
    EXPECT_NEAR(slots, 18000, 400);
    for (size_t i = 7; i < table.size(); ++i)
        EXPECT_NEAR(seen[i], 500, 150);
}

// The clock as the frame loop runs it, with the pattern choice in its place
// so that the generator sees the program's own sequence of draws.
GateAction Tick()
{
    const GateAction due = GateDue();
    if (due == GateAction::OPEN)
        ChooseGatePattern();
    AdvanceGateClock(due);
    return due;
}

TEST(GateClock, OpensInFrame11ThenKeepsEveryPhaseInItsRange)
{
    for (uint32_t seed : {0u, 1u, 1700000000u, 0xFFFFFFFFu}) {
        SeedGateRandom(seed);
        GateClock = GATE_CLOCK_START;
        int frame = 0;
        GateAction action = GateAction::NONE;
        while (action == GateAction::NONE) {
            ++frame;
            action = Tick();
        }
        EXPECT_EQ(frame, 11) << seed;
        EXPECT_EQ(action, GateAction::OPEN);

        // A phase runs from the frame after the one that began it to the
        // frame whose tick ends it.
        int lastChange = frame;
        bool open = true;
        int shortestOpen = 1 << 30, longestOpen = 0, shortestClosed = 1 << 30, longestClosed = 0;
        for (int phases = 0; phases < 50000; ++frame) {
            action = Tick();
            if (action == GateAction::NONE)
                continue;
            ASSERT_EQ(action, open ? GateAction::CLOSE : GateAction::OPEN) << seed << " frame " << frame;
            const int length = frame + 1 - lastChange;
            if (open) {
                shortestOpen = std::min(shortestOpen, length);
                longestOpen = std::max(longestOpen, length);
            } else {
                shortestClosed = std::min(shortestClosed, length);
                longestClosed = std::max(longestClosed, length);
            }
            open = !open;
            lastChange = frame + 1;
            ++phases;
        }
        // 25000 phases of each kind reach both ends of both ranges.
        EXPECT_EQ(shortestOpen, 11) << seed;
        EXPECT_EQ(longestOpen, 800) << seed;
        EXPECT_EQ(shortestClosed, 11) << seed;
        EXPECT_EQ(longestClosed, 960) << seed;
    }
}

} // namespace
