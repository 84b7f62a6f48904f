// A wide ellipse outline as Wine's GDI draws it: a closed chain of outline
// points one cell step apart, each step stroked with the pen, round joins at
// every point. Wine builds that as one region, adding each step's stroke to
// it in time that grows with the region, so a large outline takes some
// milliseconds. Here the chain is the same and each step's cells come from
// the pen itself (a stamp, measured once by drawing that one step with GDI);
// their union is the outline, handed back as one-cell polylines. Only Wine's
// GDI needs it: the primitives stroke wide ellipse outlines this way where
// they run on Wine (StrokeWideEllipses), and hand them to Ellipse on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/geometry.h"

// The directions the cells of a stamp, and the runs of the outline, are
// listed along: rows, columns, and the diagonals down to the right and down
// to the left.
enum StampDirection { ALONG_ROWS, ALONG_COLUMNS, DOWN_RIGHT, DOWN_LEFT, STAMP_DIRECTIONS };

// Cells from..to of the line offset lines from the one through a step's
// start, counted along it from the start: along a row from..to are x
// offsets and offset a y offset; along a column the other way round; along
// a diagonal, offset counts diagonals (x - y down to the right, x + y down
// to the left) and from..to count rows.
struct StampLine {
    int32_t offset, from, to;
};

// The cells one step of the chain sets, for each step (dx, dy), both in
// -1..1, at StampIndex: in lines[ALONG_ROWS] as measured, in the other
// directions as FinishStamps works them out; and the farthest any of them
// lies from the step's start along x or y. The step (0, 0) sets nothing.
struct StrokeStamps {
    std::array<std::array<std::vector<StampLine>, 9>, STAMP_DIRECTIONS> lines;
    int32_t reach = 0;
};

inline constexpr int32_t StampIndex(int32_t dx, int32_t dy)
{
    return (dy + 1) * 3 + dx + 1;
}

// Fills in the other directions and the reach from the rows.
void FinishStamps(StrokeStamps& stamps);

// The outline points of the ellipse in the box (corners in any order), in the
// order GDI joins them, the last joined back to the first. Empty for a box
// two cells thin or less, which GDI draws as a box. Exact for boxes up to
// 2^16 across, more than GDI is handed.
void EllipseOutlinePoints(
    int32_t left, int32_t top, int32_t right, int32_t bottom, std::vector<Point>& points);

// The Surface cells of the closed chain through points, each step stroked
// with its stamp, as one-cell polylines that set exactly those cells:
// polyline i is counts[i] vertices, one after another in vertices. Each goes
// along runs of cells in one direction, one line of cells after another,
// and a cell step on from each run to the next: where the chain runs flat
// the runs lie along rows, where it runs steep along columns, and diagonally
// between, so that they are few and long. A segment sets every cell it
// passes but its end, and a polyline's last vertex is a step past its last
// cell.
void StrokedOutline(const std::vector<Point>& points, const StrokeStamps& stamps,
    std::vector<Point>& vertices, std::vector<uint32_t>& counts);
