// The doodle's record: marks set by comparing the cells of each stroke's area
// before and after it, so that only what a stroke really changed is saved,
// and never what the gate or the grains do meanwhile.
#include "ui/doodle_record.h"

#include <algorithm>

std::array<uint8_t, SURFACE_CELLS> DoodleMarks = {};
std::array<uint8_t, SURFACE_CELLS> KeptCells = {};

namespace {

int32_t Clamp(int64_t value, int32_t high)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, high));
}

bool IsWall(uint8_t cell)
{
    return cell == CELL_WALL;
}

// Whether the cell is to be drawn again, and in which colour.
bool Changed(const uint8_t* cells, int32_t index, uint8_t& colour)
{
    const uint8_t mark = DoodleMarks[static_cast<size_t>(index)];
    if (mark == DOODLE_UNTOUCHED)
        return false;
    const bool wall = IsWall(cells[index]);
    colour = wall ? CELL_WALL : CELL_EMPTY;
    return wall != (mark == DOODLE_WAS_WALL);
}

} // namespace

CellRect StrokeArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
    // A wide pen's round ends reach half its width past the points; a whole
    // width more leaves room for the rasteriser's rounding.
    const int64_t reach = static_cast<int64_t>(std::max(width, 0)) + 1;
    return {Clamp(int64_t{std::min(x1, x2)} - reach, SURFACE_WIDTH),
        Clamp(int64_t{std::min(y1, y2)} - reach, SURFACE_HEIGHT),
        Clamp(int64_t{std::max(x1, x2)} + reach + 1, SURFACE_WIDTH),
        Clamp(int64_t{std::max(y1, y2)} + reach + 1, SURFACE_HEIGHT)};
}

void KeepStrokeArea(const uint8_t* cells, CellRect area)
{
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const int32_t row = y * SURFACE_WIDTH;
        std::copy(cells + row + area.left, cells + row + std::max(area.left, area.right),
            KeptCells.begin() + row + area.left);
    }
}

void NoteStrokeChanges(const uint8_t* cells, CellRect area)
{
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            const auto index = static_cast<size_t>(CellIndex(x, y));
            const bool was = IsWall(KeptCells[index]);
            if (DoodleMarks[index] == DOODLE_UNTOUCHED && was != IsWall(cells[index]))
                DoodleMarks[index] = was ? DOODLE_WAS_WALL : DOODLE_WAS_OPEN;
        }
    }
}

std::vector<DoodleBox> DoodleBoxes(const uint8_t* cells)
{
    std::vector<DoodleBox> done;
    std::vector<DoodleBox> open; // boxes that the row above ended, still growing
    std::vector<DoodleBox> row;
    for (int32_t y = 0; y < SURFACE_HEIGHT; ++y) {
        row.clear();
        uint8_t colour = 0;
        for (int32_t x = 0; x < SURFACE_WIDTH; ++x) {
            if (!Changed(cells, static_cast<int32_t>(CellIndex(x, y)), colour))
                continue;
            if (!row.empty() && row.back().right == x - 1 && row.back().colour == colour)
                row.back().right = x;
            else
                row.push_back({x, y, x, y, colour});
        }
        // A box goes on down only under a run of the very same columns and
        // colour; runs are in column order in both rows.
        size_t above = 0;
        for (DoodleBox& run : row) {
            while (above < open.size() && open[above].left < run.left)
                done.push_back(open[above++]);
            if (above < open.size() && open[above].left == run.left && open[above].right == run.right &&
                open[above].colour == run.colour)
                run.top = open[above++].top;
        }
        done.insert(done.end(), open.begin() + static_cast<std::ptrdiff_t>(above), open.end());
        open.swap(row);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

std::string DoodleScript(const std::vector<DoodleBox>& boxes, const std::string& stamp)
{
    std::string text = "; drawn with the doodle pen, saved " + stamp + "\r\n";
    for (const DoodleBox& box : boxes) {
        // A box filled without an outline leaves out its last column and row.
        text += "FILLBOX " + std::to_string(box.left) + ' ' + std::to_string(box.top) + ' ' +
            std::to_string(box.right + 2) + ' ' + std::to_string(box.bottom + 2) + ' ' +
            std::to_string(box.colour) + "\r\n";
    }
    return text;
}

void ForgetDoodleMarks()
{
    DoodleMarks.fill(DOODLE_UNTOUCHED);
}
