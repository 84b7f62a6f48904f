// The grain step's rules on small hand-made worlds, and its random source.
// Every rule with a draw is tried with the draw on each side of its
// threshold: RandomState is set so that the step's next draws yield chosen
// values.
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sim/grain_step.h"
#include "sim/world.h"

namespace {

struct Cell {
    int x;
    int y;
};

// An empty world inside a wall border, and a fresh random source.
struct World {
    std::vector<uint8_t> cells = std::vector<uint8_t>(SURFACE_CELLS, CELL_EMPTY);
    std::vector<uint32_t> grains;

    World()
    {
        RandomState = RANDOM_START;
        for (int x = 0; x < SURFACE_WIDTH; ++x) {
            at(x, 0) = CELL_WALL;
            at(x, SURFACE_HEIGHT - 1) = CELL_WALL;
        }
        for (int y = 0; y < SURFACE_HEIGHT; ++y) {
            at(0, y) = CELL_WALL;
            at(SURFACE_WIDTH - 1, y) = CELL_WALL;
        }
    }
    uint8_t& at(int x, int y) { return cells[CellIndex(x, y)]; }
    void grain(int x, int y, uint8_t value = CELL_GRAIN)
    {
        grains.push_back(CellIndex(x, y));
        at(x, y) = value;
    }
    void step() { StepGrains(cells.data(), grains.data(), static_cast<uint16_t>(grains.size())); }
    Cell place(size_t p) const
    {
        return {static_cast<int>(grains[p] % SURFACE_WIDTH), static_cast<int>(grains[p] / SURFACE_WIDTH)};
    }
};

// The state from which the next one or two draws yield exactly these values.
// One draw yields value + increment + 1; the second yields 2 * first +
// increment + 2, so both words follow from the two values.
GrainRandom StateYielding(const std::vector<uint16_t>& draws)
{
    if (draws.empty())
        return RANDOM_START;
    const uint16_t first = draws[0];
    const uint16_t second = draws.size() > 1 ? draws[1] : 0;
    const auto increment = static_cast<uint16_t>(second - 2 * first - 2);
    return {static_cast<uint16_t>(first - increment - 1), increment};
}

TEST(NextRandom, FirstTenDrawsFromTheFixedStart)
{
    RandomState = RANDOM_START;
    constexpr std::array<uint16_t, 10> expected = {
        131, 393, 1049, 2755, 7217, 18897, 49475, 63993, 11433, 35843};
    for (uint16_t value : expected)
        EXPECT_EQ(NextRandom(), value);
    EXPECT_EQ(RandomState.value, 35843);
    EXPECT_EQ(RandomState.increment, 60253);
}

// One grain among a few walls: the values its draws yield, where it goes,
// and that it draws exactly those values and no more.
struct OneGrainCase {
    std::string name;
    Cell start;
    std::vector<Cell> walls;
    std::vector<uint16_t> draws;
    Cell expected;
};

class OneGrain : public testing::TestWithParam<OneGrainCase> { };

TEST_P(OneGrain, MovesByTheRules)
{
    const OneGrainCase& c = GetParam();
    World w;
    for (Cell wall : c.walls)
        w.at(wall.x, wall.y) = CELL_WALL;
    w.grain(c.start.x, c.start.y);
    std::vector<uint8_t> before = w.cells;

    RandomState = StateYielding(c.draws);
    const GrainRandom start = RandomState;
    for (uint16_t value : c.draws)
        ASSERT_EQ(NextRandom(), value) << "the fixture's state";
    const GrainRandom after = RandomState;
    RandomState = start;

    w.step();

    const Cell got = w.place(0);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(RandomState.value, after.value) << "draws made";
    EXPECT_EQ(RandomState.increment, after.increment) << "draws made";

    // Exactly the two cells concerned change, or none when it stays.
    const bool moved = got.x != c.start.x || got.y != c.start.y;
    if (moved) {
        before[CellIndex(c.start.x, c.start.y)] = CELL_EMPTY;
        before[CellIndex(got.x, got.y)] = CELL_GRAIN; // count 1: c = 1, the light shade
    }
    EXPECT_EQ(w.cells, before);
}

// The grain in the open at (100, 200) unless said otherwise; "ahead" is down
// outside the lift channel and up inside it.
const std::vector<Cell> kBlockedAhead = {{100, 201}};
const std::vector<Cell> kBlockedAheadAndSides = {{100, 201}, {99, 200}, {101, 200}};
const std::vector<Cell> kBlockedAheadAndLeft = {{100, 201}, {99, 200}};
const std::vector<Cell> kBlockedAheadAndRight = {{100, 201}, {101, 200}};

INSTANTIATE_TEST_SUITE_P(Falling, OneGrain,
    testing::Values(OneGrainCase{"TwoAheadFreeFallsWithoutADraw", {100, 200}, {}, {}, {100, 201}},
        // Two ahead occupied: one draw; above 16384 straight on.
        OneGrainCase{"AbovePileHighDrawFallsPastTheFreeRightDiagonal", {100, 199}, {{100, 201}, {99, 200}},
            {16385}, {100, 200}},
        OneGrainCase{"AbovePileHighDrawFallsPastTheFreeLeftDiagonal", {100, 199}, {{100, 201}, {101, 200}},
            {16385}, {100, 200}},
        OneGrainCase{"AbovePileLowDrawSlidesToTheFreeRightDiagonal", {100, 199}, {{100, 201}, {99, 200}},
            {16384}, {101, 200}},
        OneGrainCase{"AbovePileLowDrawSlidesToTheFreeLeftDiagonal", {100, 199}, {{100, 201}, {101, 200}},
            {16384}, {99, 200}},
        OneGrainCase{"AbovePileLowDrawBothDiagonalsFreeFalls", {100, 199}, {{100, 201}}, {131}, {100, 200}},
        OneGrainCase{"AbovePileLowDrawBothDiagonalsTakenFalls", {100, 199},
            {{100, 201}, {99, 200}, {101, 200}}, {0}, {100, 200}}),
    [](const testing::TestParamInfo<OneGrainCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Blocked, OneGrain,
    testing::Values(
        // Both sides taken, behind free: above 32768 back at once, else a
        // second draw below 8192 back, else stay.
        OneGrainCase{
            "SidesTakenFirstDrawHighHopsBack", {100, 200}, kBlockedAheadAndSides, {32769}, {100, 199}},
        OneGrainCase{
            "SidesTakenSecondDrawLowHopsBack", {100, 200}, kBlockedAheadAndSides, {32768, 8191}, {100, 199}},
        OneGrainCase{
            "SidesTakenBothDrawsMissStays", {100, 200}, kBlockedAheadAndSides, {32768, 8192}, {100, 200}},
        OneGrainCase{"SidesAndBehindTakenStaysWithoutADraw", {100, 200},
            {{100, 201}, {99, 200}, {101, 200}, {100, 199}}, {}, {100, 200}},
        // One side free, behind free: below 8192 back, else the free side.
        OneGrainCase{"LeftTakenLowDrawHopsBack", {100, 200}, kBlockedAheadAndLeft, {8191}, {100, 199}},
        OneGrainCase{"LeftTakenDrawMissesGoesRight", {100, 200}, kBlockedAheadAndLeft, {8192}, {101, 200}},
        OneGrainCase{"RightTakenLowDrawHopsBack", {100, 200}, kBlockedAheadAndRight, {8191}, {100, 199}},
        OneGrainCase{"RightTakenDrawMissesGoesLeft", {100, 200}, kBlockedAheadAndRight, {8192}, {99, 200}},
        // One side free, behind taken: the free side without a draw.
        OneGrainCase{
            "LeftAndBehindTakenGoesRight", {100, 200}, {{100, 201}, {99, 200}, {100, 199}}, {}, {101, 200}},
        OneGrainCase{
            "RightAndBehindTakenGoesLeft", {100, 200}, {{100, 201}, {101, 200}, {100, 199}}, {}, {99, 200}},
        // Both sides free: above 32768 right, else left, behind or not.
        OneGrainCase{"SidesFreeHighDrawGoesRight", {100, 200}, kBlockedAhead, {32769}, {101, 200}},
        OneGrainCase{"SidesFreeDrawAtHalfGoesLeft", {100, 200}, kBlockedAhead, {32768}, {99, 200}},
        OneGrainCase{"SidesFreeBehindTakenHighDrawGoesRight", {100, 200}, {{100, 201}, {100, 199}}, {32769},
            {101, 200}},
        OneGrainCase{
            "SidesFreeBehindTakenLowDrawGoesLeft", {100, 200}, {{100, 201}, {100, 199}}, {131}, {99, 200}}),
    [](const testing::TestParamInfo<OneGrainCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(LiftChannel, OneGrain,
    testing::Values(OneGrainCase{"LastColumnOutsideFalls", {327, 200}, {}, {}, {327, 201}},
        OneGrainCase{"FirstColumnRises", {328, 200}, {}, {}, {328, 199}},
        OneGrainCase{"LastColumnRises", {334, 200}, {}, {}, {334, 199}},
        OneGrainCase{"FirstColumnRisesInTheFloorRows", {328, 400}, {}, {}, {328, 399}},
        OneGrainCase{"LastColumnRisesInTheFloorRows", {334, 396}, {}, {}, {334, 395}},
        // The rules turned upside down: diagonals in the row above, back is down.
        OneGrainCase{
            "UnderAPileSlidesToTheFreeUpperRight", {330, 201}, {{330, 199}, {329, 200}}, {16384}, {331, 200}},
        OneGrainCase{
            "UnderAPileSlidesToTheFreeUpperLeft", {330, 201}, {{330, 199}, {331, 200}}, {16384}, {329, 200}},
        OneGrainCase{
            "SidesTakenHopsBackDown", {330, 200}, {{330, 199}, {329, 200}, {331, 200}}, {32769}, {330, 201}},
        OneGrainCase{
            "RightTakenLowDrawHopsBackDown", {330, 200}, {{330, 199}, {331, 200}}, {8191}, {330, 201}},
        OneGrainCase{"SidesFreeHighDrawGoesRight", {330, 200}, {{330, 199}}, {32769}, {331, 200}}),
    [](const testing::TestParamInfo<OneGrainCase>& info) { return info.param.name; });

// The floor rule: in rows 396 to 400, right free and below occupied, the
// grain rolls right, or drops down-right when that is free; no draw.
INSTANTIATE_TEST_SUITE_P(FloorRow, OneGrain,
    testing::Values(OneGrainCase{"LastRowRollsRight", {100, 400}, {}, {}, {101, 400}},
        OneGrainCase{"LastColumnRollsIntoTheLift", {327, 400}, {}, {}, {328, 400}},
        OneGrainCase{"FirstRowRollsRight", {100, 396}, {{100, 397}, {101, 397}}, {}, {101, 396}},
        OneGrainCase{"FirstRowDropsDownRight", {100, 396}, {{100, 397}}, {}, {101, 397}},
        OneGrainCase{"SecondRowDropsDownRight", {100, 397}, {{100, 398}}, {}, {101, 398}},
        OneGrainCase{"FirstColumnDropsDownRight", {1, 396}, {{1, 397}}, {}, {2, 397}},
        OneGrainCase{"LastRowRightTakenGeneralRules", {100, 400}, {{101, 400}}, {8192}, {99, 400}},
        OneGrainCase{"BelowFreeFalls", {100, 399}, {}, {16385}, {100, 400}},
        // Above the floor row the same world spreads by a draw.
        OneGrainCase{"RowAboveDrawsToASide", {100, 395}, {{100, 396}}, {32769}, {101, 395}},
        OneGrainCase{"RowAboveDrawsToTheOtherSide", {100, 395}, {{100, 396}}, {32768}, {99, 395}}),
    [](const testing::TestParamInfo<OneGrainCase>& info) { return info.param.name; });

TEST(StepGrains, FloorRowStartsJustAfterItsFirstIndex)
{
    // Index 133056 is (0, 396): only a grain hidden in the border reaches it.
    // It is not in the floor row, so with right free and below occupied it
    // takes the general rules' free side, not the floor's down-right.
    World w;
    w.grain(0, 396, CELL_WALL);
    w.step();
    EXPECT_EQ(w.grains[0], CellIndex(1, 396));
    EXPECT_EQ(w.at(1, 396), CELL_GRAIN);
    EXPECT_EQ(w.at(0, 396), CELL_WALL);
    EXPECT_EQ(w.at(1, 397), CELL_EMPTY);
}

TEST(StepGrains, LaterGrainsSeeTheMovesOfEarlierOnes)
{
    // The lower grain moves first and frees its cell; the upper one then
    // falls into it, drawing once since the lower one now lies two ahead.
    World w;
    w.grain(100, 201);
    w.grain(100, 200);
    RandomState = StateYielding({16385});
    w.step();
    EXPECT_EQ(w.grains[0], CellIndex(100, 202));
    EXPECT_EQ(w.grains[1], CellIndex(100, 201));
    EXPECT_EQ(RandomState.value, 16385);
}

TEST(StepGrains, ShadeFollowsTheListPosition)
{
    // c = 6, 5, 4, 3, 2, 1: only the third is dark, also over a dark cell.
    World w;
    for (int x = 10; x <= 60; x += 10)
        w.grain(x, 100, CELL_GRAIN_DARK);
    w.step();
    for (size_t p = 0; p < 6; ++p) {
        const int x = 10 + 10 * static_cast<int>(p);
        EXPECT_EQ(w.place(p).y, 101);
        EXPECT_EQ(w.at(x, 100), CELL_EMPTY);
        EXPECT_EQ(w.at(x, 101), p == 2 ? CELL_GRAIN_DARK : CELL_GRAIN) << "position " << p;
    }
}

TEST(StepGrains, ShadeWithTheFullReservoirCount)
{
    // With 15190 grains the dark ones are at positions 2, 6, 10, ...
    World w;
    for (int i = 0; i < 15190; ++i)
        w.grains.push_back(CellIndex(1 + i % 300, 100 + 2 * (i / 300)));
    for (uint32_t f : w.grains)
        w.cells[f] = CELL_GRAIN;
    w.step();
    for (size_t p = 0; p < w.grains.size(); ++p)
        ASSERT_EQ(w.cells[w.grains[p]], p % 4 == 2 ? CELL_GRAIN_DARK : CELL_GRAIN) << "position " << p;
}

// What a grain that moves leaves in its old cell, by what that cell held.
TEST(StepGrains, LeavesTheWallBehindAndEmptiesAnythingElse)
{
    struct Case {
        uint8_t held;
        uint8_t left;
    };
    for (Case c :
        {Case{CELL_GRAIN, CELL_EMPTY}, Case{CELL_GRAIN_DARK, CELL_EMPTY}, Case{CELL_WALL, CELL_WALL},
            Case{CELL_EMPTY, CELL_EMPTY}, Case{7, CELL_EMPTY}, Case{255, CELL_EMPTY}}) {
        World w;
        w.grain(100, 200, c.held);
        w.step();
        EXPECT_EQ(w.at(100, 200), c.left) << "cell held " << int{c.held};
        EXPECT_EQ(w.at(100, 201), CELL_GRAIN) << "cell held " << int{c.held};
    }
}

TEST(StepGrains, GrainBuriedInAWallThatCannotMoveStaysHidden)
{
    World w;
    for (Cell wall : {Cell{99, 200}, Cell{101, 200}, Cell{100, 201}, Cell{100, 199}})
        w.at(wall.x, wall.y) = CELL_WALL;
    w.grain(100, 200, CELL_WALL);
    std::vector<uint8_t> before = w.cells;
    w.step();
    EXPECT_EQ(w.cells, before);
    EXPECT_EQ(w.grains[0], CellIndex(100, 200));
    // Freeing one cell that its rules look at lets it out, shade and all.
    w.at(101, 200) = CELL_EMPTY;
    w.step();
    EXPECT_EQ(w.place(0).x, 101);
    EXPECT_EQ(w.at(101, 200), CELL_GRAIN);
    EXPECT_EQ(w.at(100, 200), CELL_WALL);
}

TEST(StepGrains, TwoEntriesSharingACellEachMoveOnTheirOwnTurn)
{
    // A grain fell into the erased cell of another: both entries hold (100, 200).
    World w;
    for (Cell wall : {Cell{99, 201}, Cell{100, 201}, Cell{101, 201}})
        w.at(wall.x, wall.y) = CELL_WALL;
    w.grains = {CellIndex(100, 200), CellIndex(100, 200)};
    w.at(100, 200) = CELL_GRAIN;

    // The first moves away (draw 131: left) and empties the shared cell,
    // which hides the second until its own turn.
    StepGrains(w.cells.data(), w.grains.data(), 1);
    EXPECT_EQ(w.grains[0], CellIndex(99, 200));
    EXPECT_EQ(w.grains[1], CellIndex(100, 200));
    EXPECT_EQ(w.at(100, 200), CELL_EMPTY);

    // The second, left side now taken and behind free, rises (draw 393 < 8192).
    StepGrains(w.cells.data(), w.grains.data() + 1, 1);
    EXPECT_EQ(w.grains[1], CellIndex(100, 199));
    EXPECT_EQ(w.at(100, 199), CELL_GRAIN);
    EXPECT_EQ(w.at(100, 200), CELL_EMPTY);
}

TEST(StepGrains, OnlyTheFirstCountEntriesMove)
{
    World w;
    w.grain(50, 100);
    w.grain(60, 100);
    StepGrains(w.cells.data(), w.grains.data(), 1);
    EXPECT_EQ(w.place(0).y, 101);
    EXPECT_EQ(w.place(1).y, 100);
    EXPECT_EQ(w.at(60, 100), CELL_GRAIN);
}

TEST(StepGrains, NeverLeavesTheBorderNorLosesAGrain)
{
    // A crowded world stepped for a while: grains stay inside, one per cell
    // unless two shared a cell, and the border stays whole.
    World w;
    for (int x = 1; x <= 334; ++x)
        for (int y = 300; y <= 400; ++y)
            if ((x + y) % 3 != 0)
                w.grain(x, y);
    for (int i = 0; i < 500; ++i)
        w.step();
    std::vector<int> seen(SURFACE_CELLS, 0);
    for (uint32_t f : w.grains) {
        const int x = static_cast<int>(f % SURFACE_WIDTH), y = static_cast<int>(f / SURFACE_WIDTH);
        ASSERT_TRUE(x >= 1 && x <= 334 && y >= 1 && y <= 400) << x << "," << y;
        ASSERT_NE(w.cells[f], CELL_EMPTY);
        ASSERT_EQ(++seen[f], 1);
    }
    for (int x = 0; x < SURFACE_WIDTH; ++x)
        ASSERT_EQ(w.at(x, 0) + w.at(x, SURFACE_HEIGHT - 1), 2 * CELL_WALL);
}

} // namespace
