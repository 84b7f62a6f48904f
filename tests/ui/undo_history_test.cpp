// The undo history without a window: strokes are stood in for by cells set
// between KeepStrokeArea and NoteUndoChanges, on the scene written as cells,
// with the real grain step running between them.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "sim/gate.h"
#include "sim/grain_step.h"
#include "support/scene_cells.h"
#include "ui/doodle_record.h"
#include "ui/undo_history.h"

namespace {

using Cells = std::vector<uint8_t>;

bool IsGrain(uint8_t cell)
{
    return cell == CELL_GRAIN || cell == CELL_GRAIN_DARK;
}

class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void Reset()
    {
        ForgetUndoHistory();
        RandomState = RANDOM_START;
        count = scene_cells::Build(cells.data(), grains.data());
        scene_cells::OpenNarrowSlot(cells.data());
    }

    // One segment: the area's cells off the border become colour.
    void Segment(CellRect area, uint8_t colour, uint32_t gateMoves = 0)
    {
        KeepStrokeArea(cells.data(), area);
        for (int32_t y = std::max(area.top, 1); y < std::min(area.bottom, SURFACE_HEIGHT - 1); ++y)
            for (int32_t x = std::max(area.left, 1); x < std::min(area.right, SURFACE_WIDTH - 1); ++x)
                cells[CellIndex(x, y)] = colour;
        NoteUndoChanges(KeptCells.data(), cells.data(), area, gateMoves);
    }
    void Stroke(CellRect area, uint8_t colour, uint32_t gateMoves = 0)
    {
        Segment(area, colour, gateMoves);
        EndUndoStroke();
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            StepGrains(cells.data(), grains.data(), count);
    }
    void Undo(uint32_t gateMoves = 0) { UndoStroke(cells.data(), grains.data(), count, gateMoves); }

    std::set<uint32_t> Walls() const
    {
        std::set<uint32_t> walls;
        for (uint32_t i = 0; i < SURFACE_CELLS; ++i)
            if (cells[i] == CELL_WALL)
                walls.insert(i);
        return walls;
    }
    // Every grain cell is some entry's, so the grain cells are never more
    // than the entries; returns how many there are.
    size_t GrainCellsAllOwned() const
    {
        std::set<uint32_t> owned(grains.begin(), grains.begin() + count);
        size_t shown = 0;
        for (uint32_t i = 0; i < SURFACE_CELLS; ++i) {
            if (!IsGrain(cells[i]))
                continue;
            ++shown;
            EXPECT_TRUE(owned.count(i)) << "a grain cell that no entry holds: " << i;
        }
        EXPECT_LE(shown, count);
        return shown;
    }

    Cells cells = Cells(SURFACE_CELLS, CELL_EMPTY);
    std::array<uint32_t, GRAIN_CAPACITY> grains = {};
    uint16_t count = 0;
};

// Three strokes with the grains moving between them, taken back one at a
// time: after each undo the walls are exactly those from before that stroke.
TEST_F(UndoHistoryTest, EachUndoTakesBackTheLastStrokeWallForWall)
{
    std::vector<std::set<uint32_t>> before;
    const std::pair<CellRect, uint8_t> strokes[] = {
        {{40, 150, 200, 154}, CELL_WALL}, // a shelf under the gate
        {{300, 40, 330, 44}, CELL_EMPTY}, // through the reservoir's wall and the lift wall
        {{100, 140, 104, 300}, CELL_WALL}, // a post through the shelf
    };
    for (const auto& [area, colour] : strokes) {
        before.push_back(Walls());
        Stroke(area, colour);
        Steps(20);
    }
    EXPECT_EQ(UndoStrokeCount(), 3u);
    for (size_t n = before.size(); n-- > 0;) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(CanUndo());
        Undo();
        EXPECT_EQ(Walls(), before[n]);
        GrainCellsAllOwned();
        Steps(5);
    }
    EXPECT_FALSE(CanUndo());
    const std::set<uint32_t> walls = Walls();
    Undo(); // nothing left: nothing changes
    EXPECT_EQ(Walls(), walls);
}

// A stroke is every segment from the press to the release: a cell that two
// segments cross goes back to what it held before the first. The stroke
// still being drawn is the one an undo takes back.
TEST_F(UndoHistoryTest, AStrokeOfManySegmentsGoesBackWholeToBeforeItsFirst)
{
    const std::set<uint32_t> start = Walls();
    Segment({20, 100, 60, 103}, CELL_WALL);
    Steps(3);
    Segment({50, 90, 53, 130}, CELL_WALL); // crosses the first
    Segment({20, 100, 60, 103}, CELL_WALL); // over it again
    EXPECT_TRUE(CanUndo());
    EXPECT_EQ(UndoStrokeCount(), 1u);
    const CellRect area = LastStrokeArea();
    EXPECT_EQ(area.left, 20);
    EXPECT_EQ(area.top, 90);
    EXPECT_EQ(area.right, 60);
    EXPECT_EQ(area.bottom, 130);
    Undo();
    EXPECT_EQ(Walls(), start);
    EXPECT_FALSE(CanUndo());

    // The eraser through a wall, a grain falling into the hole before the
    // next segment erases it as well: the wall comes back, as it was before
    // the stroke's first change to the cell.
    for (int32_t x = 100; x < 120; ++x)
        cells[CellIndex(x, 300)] = CELL_WALL;
    const std::set<uint32_t> walled = Walls();
    Segment({100, 300, 120, 301}, CELL_EMPTY);
    cells[CellIndex(110, 300)] = CELL_GRAIN;
    Segment({90, 300, 120, 301}, CELL_EMPTY);
    Undo();
    EXPECT_EQ(Walls(), walled);
}

// The eraser through the full reservoir, undone at once: every grain is back
// in its cell. Undone after the grains have moved on: the erased ones moved
// on unseen and show again where they moved, so they are not doubled. The pen
// over grains buries them; undone, they are back.
TEST_F(UndoHistoryTest, GrainsComeBackOnlyAsHiddenEntriesAllow)
{
    const Cells start = cells;
    Stroke({1, 20, 311, 30}, CELL_EMPTY);
    EXPECT_EQ(GrainCellsAllOwned(), count - 310u * 10u);
    Undo();
    EXPECT_EQ(GrainCellsAllOwned(), count);
    for (uint32_t i = 0; i < SURFACE_CELLS; ++i)
        ASSERT_EQ(IsGrain(cells[i]), IsGrain(start[i])) << "cell " << i;

    Stroke({1, 20, 311, 30}, CELL_EMPTY);
    Steps(200);
    Undo();
    GrainCellsAllOwned();
    // Entries still hidden move on unseen and show again where they move:
    // still never more grains than entries.
    Steps(50);
    GrainCellsAllOwned();

    Reset();
    Stroke({1, 30, 311, 33}, CELL_WALL); // three rows of the full reservoir
    EXPECT_EQ(GrainCellsAllOwned(), count - 310u * 3u);
    Steps(300);
    Undo();
    EXPECT_EQ(GrainCellsAllOwned(), count);
    // Restored cells take the shade of the entry that now holds them.
    for (uint32_t p = 0; p < count; ++p) {
        const int32_t y = static_cast<int32_t>(grains[p]) / SURFACE_WIDTH;
        if (y >= 30 && y < 33) {
            EXPECT_EQ(cells[grains[p]], GrainShade(p, count)) << "position " << p;
        }
    }
}

// A pen stroke across the open gate: undone before the gate moves, the gate
// row is open again; undone after the gate closed, the row stays closed.
TEST_F(UndoHistoryTest, TheGateRowStaysAsTheGateLeftItOnceItMoved)
{
    const auto gate = [&] {
        std::vector<uint8_t> row;
        for (int32_t x = 0; x < GATE_END; ++x)
            row.push_back(cells[CellIndex(x, GATE_ROW)]);
        return row;
    };
    const std::vector<uint8_t> open = gate();
    Stroke({70, 55, 100, 65}, CELL_WALL, 7);
    Undo(7);
    EXPECT_EQ(gate(), open);

    Stroke({70, 55, 100, 65}, CELL_WALL, 7);
    for (int32_t x = 0; x < GATE_END; ++x) // the gate closes
        cells[CellIndex(x, GATE_ROW)] = CELL_WALL;
    const std::vector<uint8_t> closed = gate();
    Undo(8);
    EXPECT_EQ(gate(), closed);
    EXPECT_EQ(cells[CellIndex(80, GATE_ROW + 3)], CELL_EMPTY) << "the rest of the stroke is undone";
}

// Strokes that change every cell, each to a value unlike its neighbours', so
// that every cell is a run of its own: the largest a stroke can be. One is
// kept whole; the next drops it, and the history never passes its cap.
TEST_F(UndoHistoryTest, TheCapDropsTheOldestStrokeAndKeepsTheNewest)
{
    for (uint32_t i = 0; i < SURFACE_CELLS; ++i)
        cells[i] = static_cast<uint8_t>(i % 2);
    for (int stroke = 0; stroke < 3; ++stroke) {
        KeepStrokeArea(cells.data(), {0, 0, SURFACE_WIDTH, SURFACE_HEIGHT});
        for (uint32_t i = 0; i < SURFACE_CELLS; ++i)
            cells[i] = static_cast<uint8_t>((i + static_cast<uint32_t>(stroke) + 1) % 2);
        NoteUndoChanges(KeptCells.data(), cells.data(), {0, 0, SURFACE_WIDTH, SURFACE_HEIGHT}, 0);
        EndUndoStroke();
        EXPECT_EQ(UndoStrokeCount(), 1u);
        EXPECT_LE(UndoHistoryBytes(), UNDO_BYTES_CAP);
    }
    EXPECT_GT(UndoHistoryBytes(), UNDO_BYTES_CAP / 3);
    const Cells second(KeptCells.begin(), KeptCells.end());
    Undo();
    EXPECT_EQ(cells, second);
    EXPECT_FALSE(CanUndo());

    // Small strokes: many fit, far more than twenty.
    cells.assign(SURFACE_CELLS, CELL_EMPTY);
    for (int stroke = 0; stroke < 200; ++stroke)
        Stroke({10 + stroke, 100, 11 + stroke, 110}, CELL_WALL);
    EXPECT_EQ(UndoStrokeCount(), 200u);
    ForgetUndoHistory();
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(UndoHistoryBytes(), 0u);
}

} // namespace
