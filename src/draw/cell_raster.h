// The cells of the Surface that GDI sets for a figure it cannot be handed,
// worked out row by row and merged into bands of rectangles: exactly for
// one-cell lines, and as Wine draws them for wide strokes along the axes,
// round ends and joins, ellipses two cells thin and the inside and one-cell
// outline of large ones; the ideal shape within a cell of GDI's for slanted
// wide strokes and wide ellipse outlines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/geometry.h"
#include "sim/world.h"

// The cells of one row: from..to, less holeFrom..holeTo.
struct RowCells {
    int64_t from = 1, to = 0, holeFrom = 1, holeTo = 0;
};
using SurfaceRows = std::array<RowCells, SURFACE_HEIGHT>;

// Widens the row's cells to take in from..to.
void Cover(RowCells& row, int64_t from, int64_t to);

// The rows' cells inside the Surface as rectangles, row bands top-down, left
// to right in a band, alike rows next to each other merged into one band.
std::vector<CellRect> CellBands(const SurfaceRows& rows);

// An ellipse's path, which runs through the centres of its box's outermost
// cells: centre (cx, cy), twiceCx = 2 cx, semi-axes ex and ey.
struct EllipsePath {
    int64_t twiceCx;
    double cx, cy, ex, ey;
};

// The path of the ellipse whose box holds the cells left..right, top..bottom.
EllipsePath PathOfBox(int64_t left, int64_t top, int64_t right, int64_t bottom);

// Distance from (x, y) to the path.
double PathDistance(const EllipsePath& path, double x, double y);

// The exact cells of the one-cell line from (x1, y1) to (x2, y2), end point
// left out.
void AddLineCells(int64_t x1, int64_t y1, int64_t x2, int64_t y2, SurfaceRows& rows);

// Row y of the stroke of width pen along the segment (ax, ay)-(bx, by), with
// its round ends.
void AddStrokeRow(double y, double ax, double ay, double bx, double by, int64_t pen, RowCells& row);

// The rows firstRow..lastRow of that stroke that lie in the Surface.
void AddStrokeCells(double ax, double ay, double bx, double by, int64_t pen, int64_t firstRow,
    int64_t lastRow, SurfaceRows& rows);

// A box drawn with a wide pen: the four strokes along the sides of the
// one-cell ring with corners (x0, y0) and (x1, y1), as GDI draws it, and
// between the left and right ones the inside when filled.
void AddRingCells(double x0, double y0, double x1, double y1, int64_t pen, bool fill, SurfaceRows& rows);

// The rows firstRow..lastRow in the Surface of the ellipse along path: its
// outline drawn with pen (none when outline is false), its inside when fill.
void AddEllipseCells(const EllipsePath& path, int64_t pen, bool outline, bool fill, int64_t firstRow,
    int64_t lastRow, SurfaceRows& rows);
