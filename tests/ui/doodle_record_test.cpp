// The doodle's record and the script lines it becomes, without a window:
// strokes are stood in for by cells set between KeepStrokeArea and
// NoteStrokeChanges, and the lines are read back by the script's own parser.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "script/scene_script.h"
#include "script/script_lint.h"
#include "support/scratch_file.h"
#include "ui/doodle_record.h"

namespace {

using Cells = std::vector<uint8_t>;

// A stroke that sets the area's cells to colour.
void Stroke(Cells& cells, CellRect area, uint8_t colour)
{
    KeepStrokeArea(cells.data(), area);
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            cells[CellIndex(x, y)] = colour;
    NoteStrokeChanges(cells.data(), area);
}

// Runs the lines as the loader would: each FILLBOX through the parser, its
// cells as a box filled without an outline covers them.
void RunFillBoxes(const std::string& script, Cells& cells)
{
    std::istringstream lines(script);
    std::string text;
    while (std::getline(lines, text)) {
        ScriptLine line = {};
        const int32_t count = ParseScriptLine(text.c_str(), line);
        if (count == 0)
            continue;
        ASSERT_EQ(line.field[0], SCRIPT_FILLBOX) << text;
        for (int32_t y = std::max(line.field[2], 0); y <= std::min(line.field[4] - 2, SURFACE_HEIGHT - 1);
             ++y)
            for (int32_t x = std::max(line.field[1], 0); x <= std::min(line.field[3] - 2, SURFACE_WIDTH - 1);
                 ++x)
                cells[CellIndex(x, y)] = static_cast<uint8_t>(line.field[5]);
    }
}

bool SameWalls(const Cells& a, const Cells& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] == CELL_WALL) != (b[i] == CELL_WALL))
            return false;
    return true;
}

class DoodleRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetDoodleMarks(); }
    Cells cells = Cells(SURFACE_CELLS, CELL_EMPTY);
};

struct BoxCase {
    const char* what;
    std::vector<std::pair<CellRect, uint8_t>> strokes;
    std::vector<DoodleBox> boxes;
};

TEST_F(DoodleRecordTest, ChangedCellsBecomeTheFewestRowRunsMergedDown)
{
    const BoxCase cases[] = {
        {"one row", {{{10, 20, 30, 21}, CELL_WALL}}, {{10, 20, 29, 20, CELL_WALL}}},
        {"a solid block is one box", {{{10, 20, 30, 40}, CELL_WALL}}, {{10, 20, 29, 39, CELL_WALL}}},
        {"an L: the foot's row is wider, so two boxes",
            {{{10, 20, 12, 30}, CELL_WALL}, {{10, 30, 20, 31}, CELL_WALL}},
            {{10, 20, 11, 29, CELL_WALL}, {10, 30, 19, 30, CELL_WALL}}},
        {"an erased gap splits the wall's run; the gap was empty before, so no box",
            {{{10, 20, 30, 22}, CELL_WALL}, {{15, 10, 17, 30}, CELL_EMPTY}},
            {{10, 20, 14, 21, CELL_WALL}, {17, 20, 29, 21, CELL_WALL}}},
        {"drawn, then erased again: nothing", {{{10, 20, 30, 22}, CELL_WALL}, {{5, 15, 40, 30}, CELL_EMPTY}},
            {}},
        {"grains over open cells are no change",
            {{{10, 20, 30, 22}, CELL_GRAIN}, {{10, 20, 30, 22}, CELL_EMPTY}}, {}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetDoodleMarks();
        cells.assign(SURFACE_CELLS, CELL_EMPTY);
        for (const auto& [area, colour] : c.strokes)
            Stroke(cells, area, colour);
        const std::vector<DoodleBox> boxes = DoodleBoxes(cells.data());
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].left, c.boxes[i].left);
            EXPECT_EQ(boxes[i].top, c.boxes[i].top);
            EXPECT_EQ(boxes[i].right, c.boxes[i].right);
            EXPECT_EQ(boxes[i].bottom, c.boxes[i].bottom);
            EXPECT_EQ(boxes[i].colour, c.boxes[i].colour);
        }
    }
}

TEST_F(DoodleRecordTest, ErasedWallsAreSavedAsEmptyAndWallsOverGrainsAsWall)
{
    // A scene wall erased: colour 0. A grain under the pen: colour 1.
    Stroke(cells, {50, 60, 52, 61}, CELL_WALL);
    ForgetDoodleMarks(); // saved: that wall is now the start
    cells[CellIndex(70, 60)] = CELL_GRAIN;
    Stroke(cells, {50, 60, 51, 61}, CELL_EMPTY);
    Stroke(cells, {70, 60, 71, 61}, CELL_WALL);
    const std::vector<DoodleBox> boxes = DoodleBoxes(cells.data());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].left, 50);
    EXPECT_EQ(boxes[0].colour, CELL_EMPTY);
    EXPECT_EQ(boxes[1].left, 70);
    EXPECT_EQ(boxes[1].colour, CELL_WALL);
}

// Random strokes of both kinds over a random scene with grains, saved in
// several rounds: after each round the lines, run over the scene as it was at
// the last save, give back every wall cell for cell; and every line is one
// the lint takes.
TEST_F(DoodleRecordTest, TheLinesDrawTheDoodleAgainCellForCell)
{
    std::mt19937 random(20261220);
    for (uint8_t& cell : cells)
        cell = static_cast<uint8_t>(random() % 4);
    Cells saved = cells;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 60; ++i) {
            const int32_t x = static_cast<int32_t>(random() % 380) - 20;
            const int32_t y = static_cast<int32_t>(random() % 440) - 20;
            const int32_t w = static_cast<int32_t>(random() % 6);
            const int32_t h = static_cast<int32_t>(random() % 40);
            Stroke(cells, StrokeArea(x, y, x + h, y + h / 2, w), random() % 2 ? CELL_WALL : CELL_EMPTY);
            // The grains move on meanwhile, never into a wall.
            uint8_t& cell = cells[random() % SURFACE_CELLS];
            if (cell != CELL_WALL)
                cell = CELL_GRAIN;
        }
        const std::string script = DoodleScript(DoodleBoxes(cells.data()), "2026-12-20 10:00:00");
        // The lint finds nothing in the comment or the boxes, those at the
        // Surface's edges too.
        std::FILE* file = ScratchFileOf(script);
        ASSERT_NE(file, nullptr);
        std::string report;
        EXPECT_EQ(LintScript(file, "init.txt", report), 0) << report;
        std::fclose(file);
        RunFillBoxes(script, saved);
        ASSERT_TRUE(SameWalls(saved, cells));
        ForgetDoodleMarks();
        EXPECT_TRUE(DoodleBoxes(cells.data()).empty()) << "a second save repeats nothing";
    }
}

TEST(StrokeArea, ReachesPastThePenAndStaysOnTheSurface)
{
    const CellRect thin = StrokeArea(100, 50, 90, 60, 0);
    EXPECT_EQ(thin.left, 89);
    EXPECT_EQ(thin.top, 49);
    EXPECT_EQ(thin.right, 102);
    EXPECT_EQ(thin.bottom, 62);
    const CellRect wide = StrokeArea(100, 50, 100, 50, 4);
    EXPECT_EQ(wide.left, 95);
    EXPECT_EQ(wide.right, 106);
    // A captured drag far left and below: cut to the Surface, no overflow.
    const CellRect far = StrokeArea(INT32_MIN, 10, INT32_MAX, 20, 4);
    EXPECT_EQ(far.left, 0);
    EXPECT_EQ(far.right, SURFACE_WIDTH);
    const CellRect outside = StrokeArea(-50, -50, -40, -40, 4);
    EXPECT_LE(outside.right, outside.left);
}

} // namespace
