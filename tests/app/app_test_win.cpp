// The application's start-up and gate through real GDI into the real WinG
// Surface: the scene it builds, and the gate row that the clock leaves.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "draw/primitives_win.h"
#include "sim/gate.h"
#include "sim/reservoir.h"
#include "sim/world.h"
#include "support/child_process_win.h"
#include "support/scene_cells.h"
#include "support/test_host_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

// The gate row, the reservoir's floor, spans x = 0 to 311. Stated here, not
// taken from the code under test.
constexpr int GATE_Y = 59;
constexpr int GATE_LAST_X = 311;

class App : public testing::Test {
protected:
    void SetUp() override
    {
        OpenTestHost();
        SetMirrorToWindow(0);
        if (PaletteEntryCount == 0)
            BuildPalette();
    }
};

// Start-up's world, as AppMain builds it after showing the window, in a
// folder of its own with the given init.txt, or none for an empty text.
void StartWorld(const std::string& script = "")
{
    static const bool inOwnFolder = [] {
        std::array<char, MAX_PATH> folder = {};
        GetTempPathA(static_cast<DWORD>(folder.size()), folder.data());
        lstrcatA(folder.data(), "korvel_app_tests");
        CreateDirectoryA(folder.data(), nullptr);
        return SetCurrentDirectoryA(folder.data()) != 0;
    }();
    ASSERT_TRUE(inOwnFolder);
    DeleteFileA("init.txt");
    if (!script.empty()) {
        std::FILE* file = std::fopen("init.txt", "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(script.data(), 1, script.size(), file);
        std::fclose(file);
    }
    BuildWorld(1);
    DeleteFileA("init.txt");
    GdiFlush();
}

// The scene's cells and grains as start-up must leave them.
struct World {
    std::vector<uint8_t> cells = std::vector<uint8_t>(SURFACE_CELLS);
    std::vector<uint32_t> grains = std::vector<uint32_t>(GRAIN_CAPACITY);
    uint16_t count = scene_cells::Build(cells.data(), grains.data());
};

// The grain list and every cell against the expected world.
void ExpectWorld(const World& expected)
{
    ASSERT_EQ(GrainCount, expected.count);
    for (int k = 0; k < GrainCount; ++k)
        ASSERT_EQ(GrainList[k], expected.grains[k]) << k;
    int wrong = 0;
    for (int y = 0; y < SURFACE_HEIGHT; ++y) {
        for (int x = 0; x < SURFACE_WIDTH; ++x) {
            const uint32_t i = CellIndex(x, y);
            if (Surface[i] != expected.cells[i] && ++wrong < 20)
                ADD_FAILURE() << "cell (" << x << ", " << y << ") holds " << int(Surface[i]) << ", not "
                              << int(expected.cells[i]);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(App, StartUpLeavesExactlyTheSceneTheBorderAndTheGrains)
{
    // Mirroring on, as at program start: the world is drawn into the Surface
    // only, and the window gets nothing until the first present.
    SetMirrorToWindow(1);
    StartWorld();
    EXPECT_EQ(MirrorToWindow, 0);
    const World expected;
    ASSERT_EQ(expected.count, 15190);
    ExpectWorld(expected);
    // The closed gate, the open inlet and the floor passage under the lift.
    for (int x = 0; x <= GATE_LAST_X; ++x)
        EXPECT_EQ(Surface[CellIndex(x, GATE_Y)], CELL_WALL) << x;
    for (int y = 2; y <= 17; ++y)
        EXPECT_EQ(Surface[CellIndex(311, y)], CELL_EMPTY) << y;
    for (int y = 396; y <= 400; ++y)
        EXPECT_EQ(Surface[CellIndex(327, y)], CELL_EMPTY) << y;
}

TEST_F(App, TheScriptDrawsOverTheSceneAndTheGrainsButNotOverTheBorder)
{
    // It empties a block of the reservoir's grains, rubs out the border's
    // left column and bottom row and leaves a wide pen behind; the grains it
    // paints over stay listed, and the border comes after it, one cell wide.
    StartWorld("FILLBOX 100 20 121 41 0\nLINE 0 0 0 402 0\nLINE 0 401 336 401 0\nPENWIDTH 9\n");
    World expected;
    for (int y = 20; y <= 39; ++y)
        for (int x = 100; x <= 119; ++x)
            expected.cells[CellIndex(x, y)] = CELL_EMPTY;
    ExpectWorld(expected);
}

TEST_F(App, ClosingMakesTheWholeGateRowWallGrainsIncluded)
{
    StartWorld();
    for (int x = 0; x < SURFACE_WIDTH; ++x)
        Surface[CellIndex(x, GATE_Y)] = x % 2 ? CELL_GRAIN : CELL_EMPTY;
    CloseGate();
    GdiFlush();
    for (int x = 0; x < SURFACE_WIDTH; ++x) {
        const uint8_t expected = x <= GATE_LAST_X ? CELL_WALL : (x % 2 ? CELL_GRAIN : CELL_EMPTY);
        EXPECT_EQ(Surface[CellIndex(x, GATE_Y)], expected) << x;
    }
}

// The table of opening patterns, worked out from the seed with the
// generator's formula: the cells of the gate row that must end up empty.
std::set<int> ExpectedHoles(uint32_t seed)
{
    uint32_t state = seed;
    auto draw = [&state] {
        state = state * 22695477u + 1u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    std::set<int> holes;
    if (draw() % 10 != 0) {
        const int w = 85 + draw() % 7;
        for (int x = 82; x < w; ++x)
            holes.insert(x);
        return holes;
    }
    const int b = draw() % 4;
    if (b == 0)
        for (int x = 4; x <= 299; ++x)
            holes.insert(x);
    for (int x = 20; b == 1 && x < 280; x += 24)
        holes.insert(x);
    for (int x = 20; b == 2 && x < 280; x += 48)
        holes.insert({x, x + 1});
    for (int x = 20; b == 3 && x < 280; x += 8)
        holes.insert(x);
    return holes;
}

std::set<int> GateHoles()
{
    GdiFlush();
    std::set<int> holes;
    for (int x = 0; x <= GATE_LAST_X; ++x) {
        if (Surface[CellIndex(x, GATE_Y)] == CELL_EMPTY)
            holes.insert(x);
    }
    return holes;
}

TEST_F(App, EachOpeningPatternEmptiesExactlyItsCells)
{
    StartWorld();
    std::set<size_t> sizesSeen; // 3 to 9 for the slot, 296, 11, 12, 33
    for (uint32_t seed = 0; seed < 600; ++seed) {
        CloseGate();
        SeedGateRandom(seed);
        OpenGate();
        const std::set<int> expected = ExpectedHoles(seed);
        ASSERT_EQ(GateHoles(), expected) << "seed " << seed;
        sizesSeen.insert(expected.size());
        // One cell high: the rows above and below keep their grains and walls.
        for (int x = 1; x <= 310; ++x)
            ASSERT_EQ(Surface[CellIndex(x, GATE_Y - 1)], CELL_GRAIN) << x;
        for (int x = 1; x < 327; ++x)
            ASSERT_EQ(Surface[CellIndex(x, GATE_Y + 1)], CELL_EMPTY) << x;
    }
    EXPECT_EQ(sizesSeen, (std::set<size_t>{3, 4, 5, 6, 7, 8, 9, 11, 12, 33, 296}));
}

TEST_F(App, TheGateClockOpensInFrame11AndAlternatesInRange)
{
    StartWorld();
    SeedGateRandom(424242);
    GateClock = GATE_CLOCK_START;
    bool open = false;
    int lastChange = 0;
    int opened = 0;
    for (int frame = 1; frame <= 40000; ++frame) {
        const uint32_t state = GateRandomState;
        TickGateClock();
        const std::set<int> holes = GateHoles();
        if (holes.empty() == !open)
            continue;
        // The row changed: to the pattern drawn from this very state, or shut.
        if (!open) {
            if (opened++ == 0) {
                EXPECT_EQ(frame, 11);
            } else {
                EXPECT_GE(frame - lastChange, 11) << frame;
                EXPECT_LE(frame - lastChange, 960) << frame;
            }
            EXPECT_EQ(holes, ExpectedHoles(state)) << frame;
        } else {
            EXPECT_GE(frame - lastChange, 11) << frame;
            EXPECT_LE(frame - lastChange, 800) << frame;
        }
        open = !open;
        lastChange = frame;
    }
    EXPECT_GT(opened, 40);
}

TEST(FrameLoop, PacesEachFrame30MillisecondsFromTheEndOfThePreviousWait)
{
    // The real AppMain in a child process on a clock that runs late once;
    // the child tells what it saw, frame by frame. A machine under load may
    // wake a wait a whole frame late, which the loop rightly does not catch
    // up on; such a run is tried again, twice at most.
    std::string outputs;
    bool paced = false;
    for (int run = 0; run < 3 && !paced; ++run) {
        const ChildRun child = RunChild("app_loop_child.exe", "");
        paced = child.exitCode == 0 && child.output.substr(child.output.rfind(' ') + 1) == "paced";
        outputs += "exit code " + std::to_string(child.exitCode) + ": " + child.output + "\n";
    }
    EXPECT_TRUE(paced) << outputs;
}

} // namespace
