// The undo history: each stroke a list of runs of cells that held one value
// before it, oldest stroke first, under a cap in bytes.
#include "ui/undo_history.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "sim/gate.h"
#include "sim/grain_step.h"

namespace {

// A run in four bytes: its first cell's index, the value its cells held and
// its length less one.
constexpr uint32_t RUN_INDEX_BITS = 18;
constexpr uint32_t RUN_VALUE_BITS = 2;
constexpr uint32_t RUN_LENGTH_SHIFT = RUN_INDEX_BITS + RUN_VALUE_BITS;
constexpr uint32_t RUN_INDEX_MASK = (1u << RUN_INDEX_BITS) - 1;
constexpr uint32_t RUN_VALUE_MASK = (1u << RUN_VALUE_BITS) - 1;
constexpr uint32_t RUN_MAX_LENGTH = 1u << (32 - RUN_LENGTH_SHIFT);
static_assert(SURFACE_CELLS <= (1 << RUN_INDEX_BITS));

constexpr uint32_t RunFirst(uint32_t run)
{
    return run & RUN_INDEX_MASK;
}
constexpr uint8_t RunValue(uint32_t run)
{
    return static_cast<uint8_t>((run >> RUN_INDEX_BITS) & RUN_VALUE_MASK);
}
constexpr uint32_t RunLength(uint32_t run)
{
    return (run >> RUN_LENGTH_SHIFT) + 1;
}
constexpr uint32_t MakeRun(uint32_t first, uint8_t value, uint32_t length)
{
    return first | (uint32_t{value} << RUN_INDEX_BITS) | ((length - 1) << RUN_LENGTH_SHIFT);
}

constexpr CellRect NO_AREA = {SURFACE_WIDTH, SURFACE_HEIGHT, 0, 0};

struct StrokeRecord {
    std::vector<uint32_t> runs;
    CellRect area; // around every cell in runs
    uint32_t gateMoves; // when the stroke began
};

std::deque<StrokeRecord> Strokes;
StrokeRecord Drawing = {{}, NO_AREA, 0};
// The cells that the stroke being drawn has changed so far: only the first
// change to a cell tells what it held before the stroke.
std::array<uint8_t, SURFACE_CELLS> InDrawing = {};
size_t HeldBytes = 0;

size_t BytesOf(const StrokeRecord& stroke)
{
    return sizeof stroke + stroke.runs.capacity() * sizeof(uint32_t);
}

void Add(StrokeRecord& stroke, uint32_t cell, uint8_t before)
{
    if (!stroke.runs.empty()) {
        uint32_t& last = stroke.runs.back();
        const uint32_t length = RunLength(last);
        if (RunFirst(last) + length == cell && RunValue(last) == before && length < RUN_MAX_LENGTH) {
            last = MakeRun(RunFirst(last), before, length + 1);
            return;
        }
    }
    stroke.runs.push_back(MakeRun(cell, before, 1));
}

bool InGateRow(uint32_t cell)
{
    return cell / SURFACE_WIDTH == static_cast<uint32_t>(GATE_ROW) &&
        cell % SURFACE_WIDTH < static_cast<uint32_t>(GATE_END);
}

bool IsGrain(uint8_t cell)
{
    return cell == CELL_GRAIN || cell == CELL_GRAIN_DARK;
}

// The list positions whose grain does not show: its cell holds no grain, or
// an earlier position's grain is in that cell.
std::vector<uint32_t> HiddenGrains(const uint8_t* cells, const uint32_t* grains, uint16_t count)
{
    static std::array<uint8_t, SURFACE_CELLS> shown;
    shown.fill(0);
    std::vector<uint32_t> hidden;
    for (uint32_t p = 0; p < count; ++p) {
        const uint32_t cell = grains[p];
        if (IsGrain(cells[cell]) && shown[cell] == 0)
            shown[cell] = 1;
        else
            hidden.push_back(p);
    }
    return hidden;
}

} // namespace

void NoteUndoChanges(const uint8_t* before, const uint8_t* after, CellRect area, uint32_t gateMoves)
{
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            const uint32_t cell = CellIndex(x, y);
            if (before[cell] == after[cell] || InDrawing[cell] != 0)
                continue;
            if (Drawing.runs.empty())
                Drawing.gateMoves = gateMoves;
            InDrawing[cell] = 1;
            Add(Drawing, cell, before[cell]);
            Drawing.area = {std::min(Drawing.area.left, x), std::min(Drawing.area.top, y),
                std::max(Drawing.area.right, x + 1), std::max(Drawing.area.bottom, y + 1)};
        }
    }
}

void EndUndoStroke()
{
    if (Drawing.runs.empty())
        return;
    for (const uint32_t run : Drawing.runs)
        std::fill_n(InDrawing.begin() + RunFirst(run), RunLength(run), uint8_t{0});
    Drawing.runs.shrink_to_fit();
    HeldBytes += BytesOf(Drawing);
    Strokes.push_back(std::move(Drawing));
    Drawing = {{}, NO_AREA, 0};
    // The newest stroke always stays: one alone is below the cap.
    while (HeldBytes > UNDO_BYTES_CAP && Strokes.size() > 1) {
        HeldBytes -= BytesOf(Strokes.front());
        Strokes.pop_front();
    }
}

bool CanUndo()
{
    return !Strokes.empty() || !Drawing.runs.empty();
}

CellRect LastStrokeArea()
{
    if (!Drawing.runs.empty())
        return Drawing.area;
    return Strokes.empty() ? CellRect{0, 0, 0, 0} : Strokes.back().area;
}

void UndoStroke(uint8_t* cells, uint32_t* grains, uint16_t count, uint32_t gateMoves)
{
    EndUndoStroke();
    if (Strokes.empty())
        return;
    const StrokeRecord stroke = std::move(Strokes.back());
    Strokes.pop_back();
    HeldBytes -= BytesOf(stroke);
    const bool gateStill = stroke.gateMoves == gateMoves;

    // The walls first, so that a grain's cell is known to be empty.
    bool grainsTaken = false;
    for (const uint32_t run : stroke.runs) {
        const uint8_t before = RunValue(run);
        grainsTaken |= IsGrain(before);
        for (uint32_t cell = RunFirst(run); cell < RunFirst(run) + RunLength(run); ++cell) {
            if (!gateStill && InGateRow(cell))
                continue;
            if (before == CELL_WALL)
                cells[cell] = CELL_WALL;
            else if (cells[cell] == CELL_WALL)
                cells[cell] = CELL_EMPTY;
        }
    }
    if (!grainsTaken)
        return;
    const std::vector<uint32_t> hidden = HiddenGrains(cells, grains, count);
    size_t next = 0;
    for (const uint32_t run : stroke.runs) {
        if (!IsGrain(RunValue(run)))
            continue;
        for (uint32_t cell = RunFirst(run); cell < RunFirst(run) + RunLength(run); ++cell) {
            if (next == hidden.size())
                return;
            if (cells[cell] != CELL_EMPTY || (!gateStill && InGateRow(cell)))
                continue;
            const uint32_t position = hidden[next++];
            grains[position] = cell;
            cells[cell] = GrainShade(position, count);
        }
    }
}

void ForgetUndoHistory()
{
    InDrawing.fill(0);
    Strokes.clear();
    Drawing = {{}, NO_AREA, 0};
    HeldBytes = 0;
}

size_t UndoStrokeCount()
{
    return Strokes.size() + (Drawing.runs.empty() ? 0 : 1);
}

size_t UndoHistoryBytes()
{
    return HeldBytes + (Drawing.runs.empty() ? 0 : BytesOf(Drawing));
}
