// The grain step's rules on small hand-made worlds, and its random source.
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

// One grain among a few walls: where it goes and what it draws.
struct OneGrainCase {
    std::string name;
    Cell start;
    std::vector<Cell> walls;
    Cell expected;
    GrainRandom randomAfter;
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
    w.step();

    const Cell got = w.place(0);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(RandomState.value, c.randomAfter.value);
    EXPECT_EQ(RandomState.increment, c.randomAfter.increment);

    // Exactly the two cells concerned change, or none when it stays.
    const bool moved = got.x != c.start.x || got.y != c.start.y;
    if (moved) {
        before[CellIndex(c.start.x, c.start.y)] = CELL_EMPTY;
        before[CellIndex(got.x, got.y)] = CELL_GRAIN; // count 1: c = 1, the light shade
    }
    EXPECT_EQ(w.cells, before);
}

const GrainRandom kNoDraw = RANDOM_START;

INSTANTIATE_TEST_SUITE_P(WorkedExamples, OneGrain,
    testing::Values(OneGrainCase{"FallsIntoFreeSpace", {100, 200}, {}, {100, 201}, kNoDraw},
        OneGrainCase{"RollsRightOnTheFloor", {100, 400}, {}, {101, 400}, kNoDraw},
        OneGrainCase{"RollsIntoTheLift", {327, 400}, {}, {328, 400}, kNoDraw},
        OneGrainCase{"RisesInTheLift", {328, 400}, {}, {328, 399}, kNoDraw},
        OneGrainCase{"RisesInTheLiftAboveTheFloorRow", {330, 200}, {}, {330, 199}, kNoDraw},
        OneGrainCase{"DropsDownRightOnTheFloor", {100, 399}, {{100, 400}}, {101, 400}, kNoDraw},
        OneGrainCase{"OnAWallBothSidesFreeGoesLeft", {100, 200}, {{100, 201}}, {99, 200}, {131, 261}},
        OneGrainCase{"AboveAPileBothDiagonalsFreeFalls", {100, 199}, {{100, 201}}, {100, 200}, {131, 261}},
        OneGrainCase{
            "AboveAPileSlidesToTheFreeDiagonal", {100, 199}, {{100, 201}, {99, 200}}, {101, 200}, {131, 261}},
        OneGrainCase{"BoxedOnThreeSidesRisesOnTwoLowDraws", {100, 200}, {{99, 200}, {101, 200}, {100, 201}},
            {100, 199}, {393, 655}},
        OneGrainCase{"OneSideFreeBehindBlockedTakesTheFreeSide", {100, 200},
            {{99, 200}, {100, 201}, {100, 199}}, {101, 200}, kNoDraw},
        OneGrainCase{
            "OneSideFreeBehindFreeLowDrawRises", {100, 200}, {{99, 200}, {100, 201}}, {100, 199}, {131, 261}},
        OneGrainCase{"BoxedOnAllSidesStays", {100, 200}, {{99, 200}, {101, 200}, {100, 201}, {100, 199}},
            {100, 200}, kNoDraw}),
    [](const testing::TestParamInfo<OneGrainCase>& info) { return info.param.name; });

TEST(StepGrains, ShadeFollowsTheListPosition)
{
    World w;
    for (int x = 10; x <= 60; x += 10)
        w.grain(x, 100);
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

TEST(StepGrains, GrainBuriedInAWallLeavesTheWallBehind)
{
    World w;
    w.grain(100, 200, CELL_WALL);
    w.step();
    EXPECT_EQ(w.at(100, 200), CELL_WALL);
    EXPECT_EQ(w.at(100, 201), CELL_GRAIN);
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

TEST(StepGrains, ErasedGrainMovesUnseenAndReappears)
{
    World w;
    w.grain(100, 200, CELL_EMPTY);
    w.step();
    EXPECT_EQ(w.at(100, 200), CELL_EMPTY);
    EXPECT_EQ(w.at(100, 201), CELL_GRAIN);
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

TEST(StepGrains, GrainOnAForeignValueLeavesEmptyBehind)
{
    World w;
    w.grain(100, 200, 7);
    w.step();
    EXPECT_EQ(w.at(100, 200), CELL_EMPTY);
    EXPECT_EQ(w.at(100, 201), CELL_GRAIN);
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
