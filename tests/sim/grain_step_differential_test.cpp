// The program's grain step against the rules stated plainly, side by side on
// two copies of the same world: random walls, grains hidden in walls, in
// erased cells and in painted ones, two entries in one cell, figures written
// between steps, and the application's scene with its gate. After every step
// both must hold the same cells, the same list and the same random state.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "sim/gate.h"
#include "sim/grain_step.h"
#include "support/plain_grain_step.h"
#include "support/scene_cells.h"

namespace {

struct Twin {
    std::vector<uint8_t> cells = std::vector<uint8_t>(SURFACE_CELLS, CELL_EMPTY);
    std::vector<uint32_t> grains;
    std::vector<uint8_t> plainCells;
    std::vector<uint32_t> plainGrains;
    GrainRandom plainRandom{};

    // The plain copy starts as the program's world is now.
    void Split()
    {
        plainCells = cells;
        plainGrains = grains;
        plainRandom = RandomState;
    }
    void Step()
    {
        const auto count = static_cast<uint16_t>(grains.size());
        StepGrains(cells.data(), grains.data(), count);
        plain::StepGrains(plainCells.data(), plainGrains.data(), count, plainRandom);
    }
    // The same figure into both worlds, the border kept whole as every
    // drawing of the program keeps it.
    void Fill(int left, int top, int right, int bottom, uint8_t value)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, SURFACE_HEIGHT); ++y)
            for (int x = std::max(left, 0); x < std::min(right, SURFACE_WIDTH); ++x)
                cells[CellIndex(x, y)] = plainCells[CellIndex(x, y)] = value;
        scene_cells::Ring(cells.data(), 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, CELL_WALL);
        scene_cells::Ring(plainCells.data(), 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, CELL_WALL);
    }
    // Where the two worlds first differ, or an empty text.
    std::string Difference() const
    {
        if (RandomState.value != plainRandom.value || RandomState.increment != plainRandom.increment)
            return "random state (" + std::to_string(RandomState.value) + ", " +
                std::to_string(RandomState.increment) + ") against (" + std::to_string(plainRandom.value) +
                ", " + std::to_string(plainRandom.increment) + ")";
        if (grains == plainGrains && cells == plainCells)
            return "";
        for (size_t p = 0; p < grains.size(); ++p)
            if (grains[p] != plainGrains[p])
                return "entry " + std::to_string(p);
        for (int f = 0; f < SURFACE_CELLS; ++f)
            if (cells[f] != plainCells[f])
                return "cell (" + std::to_string(f % SURFACE_WIDTH) + ", " +
                    std::to_string(f / SURFACE_WIDTH) + ")";
        return "";
    }
};

// Random walls and grains; some grains hidden, painted or sharing a cell.
void RandomWorld(Twin& w, std::mt19937& random)
{
    RandomState = {static_cast<uint16_t>(random()), static_cast<uint16_t>(random())};
    const uint32_t wallShare = random() % 30;
    const uint32_t grainShare = 5 + random() % 60;
    for (int y = 1; y < SURFACE_HEIGHT - 1; ++y)
        for (int x = 1; x < SURFACE_WIDTH - 1; ++x) {
            const uint32_t roll = random() % 100;
            uint8_t& cell = w.cells[CellIndex(x, y)];
            if (roll < wallShare) {
                cell = CELL_WALL;
                if (random() % 50 == 0)
                    w.grains.push_back(CellIndex(x, y)); // buried in the wall
            } else if (roll < wallShare + grainShare && w.grains.size() < GRAIN_CAPACITY) {
                w.grains.push_back(CellIndex(x, y));
                const uint32_t kind = random() % 40;
                cell = kind == 0 ? CELL_EMPTY
                    : kind == 1  ? static_cast<uint8_t>(4 + random() % 252)
                    : kind == 2  ? CELL_GRAIN_DARK
                                 : CELL_GRAIN;
            } else if (random() % 200 == 0) {
                cell = static_cast<uint8_t>(4 + random() % 252); // painted, no grain
            }
        }
    // Two entries in one cell, as after a grain fell into an erased one.
    for (int k = 0; k < 20 && !w.grains.empty() && w.grains.size() < GRAIN_CAPACITY; ++k)
        w.grains.push_back(w.grains[random() % w.grains.size()]);
    std::shuffle(w.grains.begin(), w.grains.end(), random);
    scene_cells::Ring(w.cells.data(), 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, CELL_WALL);
}

TEST(GrainStepDifferential, RandomWorldsWithFiguresBetweenSteps)
{
    std::mt19937 random(20261220);
    for (int world = 0; world < 24; ++world) {
        Twin w;
        RandomWorld(w, random);
        if (w.grains.empty())
            continue;
        w.Split();
        for (int step = 1; step <= 250; ++step) {
            w.Step();
            ASSERT_EQ(w.Difference(), "") << "world " << world << ", step " << step;
            if (random() % 4 != 0)
                continue;
            // A stroke of wall, of eraser or of paint, anywhere, even over
            // grains, which it hides or uncovers.
            const int x = static_cast<int>(random() % SURFACE_WIDTH) - 4;
            const int y = static_cast<int>(random() % SURFACE_HEIGHT) - 4;
            const int side = 1 + static_cast<int>(random() % 12);
            const uint32_t kind = random() % 3;
            const uint8_t value = kind == 0 ? CELL_WALL
                : kind == 1                 ? CELL_EMPTY
                                            : static_cast<uint8_t>(4 + random() % 252);
            w.Fill(x, y, x + side, y + (random() % 2 == 0 ? 1 : side), value);
        }
    }
}

TEST(GrainStepDifferential, TheSceneWithItsGateAndTheFullList)
{
    Twin w;
    RandomState = RANDOM_START;
    w.grains.resize(GRAIN_CAPACITY);
    w.grains.resize(scene_cells::Build(w.cells.data(), w.grains.data()));
    w.Split();
    SeedGateRandom(20240601);
    GateClock = GATE_CLOCK_START;
    for (int step = 1; step <= 6000; ++step) {
        w.Step();
        ASSERT_EQ(w.Difference(), "") << "step " << step;
        const GateAction due = GateDue();
        if (due == GateAction::CLOSE) {
            w.Fill(0, GATE_ROW, GATE_END, GATE_ROW + 1, CELL_WALL);
        } else if (due == GateAction::OPEN) {
            const GatePattern pattern = ChooseGatePattern();
            for (int i = 0; i < pattern.count; ++i) {
                const GateStroke& stroke = pattern.strokes[i];
                const int32_t end = stroke.kind == GateDraw::PIXEL ? stroke.x1 + 1 : stroke.x2;
                w.Fill(stroke.x1, GATE_ROW, end, GATE_ROW + 1, CELL_EMPTY);
            }
        }
        AdvanceGateClock(due);
    }
}

} // namespace
