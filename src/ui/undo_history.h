// The doodle's undo: what each pen or eraser stroke (a press to its release)
// changed, kept as the cells' values from before it, so that the last strokes
// can be taken back one by one. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/doodle_record.h"

// The history never holds more than this; a stroke that would take it past
// drops the oldest strokes. One stroke alone always fits: it is kept as runs
// of cells of one former value, four bytes a run, and even a scribble over
// every cell makes no more than one run a cell (540 KB).
inline constexpr size_t UNDO_BYTES_CAP = size_t{1} << 20;

// After each segment of a stroke: the cells of area that differ between
// before and after join the stroke being drawn, each with its value from
// before the stroke's first change to it. gateMoves counts the gate's
// openings and closings so far.
void NoteUndoChanges(const uint8_t* before, const uint8_t* after, CellRect area, uint32_t gateMoves);
// The stroke being drawn is done: it becomes the last one to take back, if
// it changed anything.
void EndUndoStroke();

// Whether there is a stroke to take back (the one being drawn included).
bool CanUndo();
// The cells that the last stroke changed lie in this area; empty when there
// is no stroke.
CellRect LastStrokeArea();
// Takes back the last stroke. Its walls stand again where it erased them and
// go where it drew them. A grain that it erased or drew over comes back
// where its cell is empty now, given to an entry of the grain list that is
// hidden now (its cell shows no grain, or an earlier entry's grain), in that
// entry's shade; where none is left, the cell stays empty. So there are never
// more grain cells than entries. What the grains did meanwhile stays. The
// gate's row is the gate's: once it opened or closed since the stroke began
// (gateMoves differs), the row stays as the gate left it.
void UndoStroke(uint8_t* cells, uint32_t* grains, uint16_t count, uint32_t gateMoves);
// A world built afresh: nothing to take back.
void ForgetUndoHistory();

// What the history holds, for the measurements: strokes and bytes.
size_t UndoStrokeCount();
size_t UndoHistoryBytes();
