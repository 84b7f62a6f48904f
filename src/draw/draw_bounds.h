// What the primitives hand to the platform's drawing for a figure, given that
// any 32-bit number can reach them from the scene script. Windows' GDI refuses
// coordinates beyond about 2^27. Wine's misdraws one-cell lines beyond 2^27,
// loses wide strokes that span some 2^24 rows (a pen of 3 on a diagonal at
// +-2^23 sets no cell) or whose length times pen nears 2^31, takes time in
// proportion to the rows a stroke or an ellipse spans, and hangs or crashes
// on ellipses near 2^20 across. So a figure is first tested, cheaply, against
// the Surface: one that cannot reach it is left out, one that covers it is
// the whole Surface. Then GDI gets only what it was shown to draw right and
// fast: the figure itself, a box with its far edges moved in, or a line cut
// along itself to the part that can reach the Surface. What remains is drawn
// as the cells GDI gives the same figure where it can draw it (cell_raster.h),
// painted as rectangles of cells.
#pragma once

#include <cstdint>
#include <vector>

#include "draw/cell_raster.h"

// Style bits of DrawBox and DrawEllipse; other bits are ignored.
inline constexpr int32_t DRAW_OUTLINE = 1;
inline constexpr int32_t DRAW_FILL = 2;

// One-cell lines with coordinates up to this magnitude go to GDI as they are.
inline constexpr int32_t GDI_COORD_LIMIT = 1 << 26;
// Wide lines and box outlines with pens up to this width go to GDI, lines
// with |dx| + |dy| up to GDI_STROKE_LIMIT.
inline constexpr int32_t GDI_PEN_LIMIT = 1 << 14;
inline constexpr int32_t GDI_STROKE_LIMIT = 1 << 16;
// Ellipses up to this width and height and this pen width go to GDI.
inline constexpr int32_t GDI_ELLIPSE_SIZE_LIMIT = 1 << 15;
inline constexpr int32_t GDI_ELLIPSE_PEN_LIMIT = 1 << 8;

enum class PlanKind {
    Skip, // nothing of the figure can land in the Surface
    Line, // MoveToEx to (a, b), LineTo (c, d)
    Box, // Rectangle (a, b, c, d)
    Ellipse, // Ellipse (a, b, c, d)
    Cells, // paint these cells with a brush instead
};

struct DrawPlan {
    PlanKind kind = PlanKind::Skip;
    int32_t style = 0; // the style bits the drawing needs
    int32_t penWidth = 0; // the width of the pen to make
    int32_t a = 0, b = 0, c = 0, d = 0;
    // Cells: within the Surface, row bands top-down, left to right in a band.
    std::vector<CellRect> cells;
};

// A negative pen width draws as its magnitude, as Wine's GDI already does.
int64_t PenSpan(int32_t width);

DrawPlan PlanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t penWidth);
DrawPlan PlanBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth);
DrawPlan PlanEllipse(
    int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth);

// Whether a line (kind Line), a box or an ellipse lies wholly outside the
// Surface, so that it sets none of its cells: the cells of its one-cell path
// (a line's from end to end, a box's left..right - 1 and top..bottom - 1)
// miss the Surface, a wide pen's reach around them included, or its plan
// above leaves it out (as it does a figure of style 0). A figure that draws
// nothing for another reason (a line of length 0, a box of no width) is not
// outside.
bool FigureOutsideSurface(
    PlanKind kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, int32_t penWidth);
