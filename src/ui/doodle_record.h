// What the doodle pen and eraser changed since the start or the last save,
// and the scene-script lines that draw it again. Platform-free.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "sim/world.h"

// A cell's mark: untouched since the last save, or what it was (open or
// wall) when a stroke first changed it. Grains count as open: they are not
// saved, and the eraser over a grain changes nothing worth a line.
inline constexpr uint8_t DOODLE_UNTOUCHED = 0;
inline constexpr uint8_t DOODLE_WAS_OPEN = 1;
inline constexpr uint8_t DOODLE_WAS_WALL = 2;

extern std::array<uint8_t, SURFACE_CELLS> DoodleMarks;

// The cells a segment of width pixels from (x1, y1) to (x2, y2) can reach,
// cut to the Surface; empty (right <= left) when it lies wholly outside.
CellRect StrokeArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);

// Around one stroke: KeepStrokeArea before it is drawn, NoteStrokeChanges
// after, with the same area and the Surface's cells.
void KeepStrokeArea(const uint8_t* cells, CellRect area);
void NoteStrokeChanges(const uint8_t* cells, CellRect area);
// The cells of the last KeepStrokeArea's area as they were then; only that
// area is valid.
extern std::array<uint8_t, SURFACE_CELLS> KeptCells;

// A solid box of cells, both corners included, and the colour it gets.
struct DoodleBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint8_t colour; // CELL_WALL or CELL_EMPTY
};

// The boxes that redraw every marked cell whose wall differs from what it was:
// each row's runs of one colour, merged down while the next row has the same.
std::vector<DoodleBox> DoodleBoxes(const uint8_t* cells);

// The script's text for the boxes, lines ending in CR LF: a comment naming
// what follows and when (stamp), then one FILLBOX per box.
std::string DoodleScript(const std::vector<DoodleBox>& boxes, const std::string& stamp);

// After a save: what was written is the new start.
void ForgetDoodleMarks();
