// The soak's share of the grain step, natively under the sanitizers: the
// scene, the gate cycle and the doodles written straight as cells, the grain
// step run on them frame after frame, and the border and the grains checked
// after every stroke's move and every step. KORVEL_SOAK_FRAMES sets the
// length of the run.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "sim/gate.h"
#include "sim/grain_step.h"
#include "support/scene_cells.h"
#include "support/soak.h"

namespace {

constexpr uint64_t SHORT_FORM_FRAMES = 20000;

// The gate's closing line and opening patterns as cells of the gate row.
void TickGateCells(uint8_t* cells)
{
    const GateAction due = GateDue();
    if (due == GateAction::CLOSE) {
        for (int x = 0; x < GATE_END; ++x)
            cells[CellIndex(x, GATE_ROW)] = CELL_WALL;
    } else if (due == GateAction::OPEN) {
        const GatePattern pattern = ChooseGatePattern();
        for (int i = 0; i < pattern.count; ++i) {
            const GateStroke& stroke = pattern.strokes[i];
            const int32_t end = stroke.kind == GateDraw::PIXEL ? stroke.x1 + 1 : stroke.x2;
            for (int32_t x = stroke.x1; x < end; ++x)
                cells[CellIndex(x, GATE_ROW)] = CELL_EMPTY;
        }
    }
    AdvanceGateClock(due);
}

// One move of a drag: a line of squares as wide as the pen (one cell for
// size 0), clipped to the world, then the border again, as the handler
// redraws it.
void StrokeCells(uint8_t* cells, Point from, Point to, int32_t width, uint8_t value)
{
    const int32_t side = std::max(1, width);
    const int32_t dx = to.x - from.x, dy = to.y - from.y;
    const int32_t steps = std::max({std::abs(dx), std::abs(dy), 1});
    for (int32_t i = 0; i <= steps; ++i) {
        const int32_t cx = from.x + dx * i / steps - side / 2, cy = from.y + dy * i / steps - side / 2;
        for (int32_t y = std::max(cy, 0); y < std::min(cy + side, SURFACE_HEIGHT); ++y)
            for (int32_t x = std::max(cx, 0); x < std::min(cx + side, SURFACE_WIDTH); ++x)
                cells[CellIndex(x, y)] = value;
    }
    scene_cells::Ring(cells, 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, CELL_WALL);
}

TEST(GrainSoak, TheBorderAndTheGrainsHoldThroughStepsAndStrokes)
{
    std::vector<uint8_t> cells(SURFACE_CELLS);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    RandomState = RANDOM_START;
    const uint16_t count = scene_cells::Build(cells.data(), grains.data());
    SeedGateRandom(20240601);
    GateClock = GATE_CLOCK_START;
    ASSERT_EQ(soak::Fault(cells.data(), grains.data(), count), "");

    std::mt19937 random(7);
    const uint64_t frames = soak::Frames(SHORT_FORM_FRAMES);
    uint64_t nextStroke = soak::FramesToNextStroke(random);
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        StepGrains(cells.data(), grains.data(), count);
        TickGateCells(cells.data());
        ASSERT_EQ(soak::Fault(cells.data(), grains.data(), count), "") << "after the step of frame " << frame;
        if (frame != nextStroke)
            continue;
        const soak::Stroke stroke = soak::RandomStroke(random);
        for (int i = 1; i <= stroke.moves; ++i) {
            StrokeCells(cells.data(), stroke.points[i - 1], stroke.points[i], 2 * stroke.size,
                stroke.pen ? CELL_WALL : CELL_EMPTY);
            ASSERT_EQ(soak::Fault(cells.data(), grains.data(), count), "")
                << "after a stroke in frame " << frame;
        }
        nextStroke += soak::FramesToNextStroke(random);
    }
}

} // namespace
