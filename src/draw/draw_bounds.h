// The range within which the platform's drawing is trusted, and what the
// primitives hand it instead when a figure lies beyond: any 32-bit number can
// reach them from the scene script. Windows' GDI refuses coordinates beyond
// about 2^27, Wine's overflows on lines longer than about 2^28 and takes
// seconds to minutes on very wide pens and very large ellipses. Within the
// limits a figure goes to GDI as it is; beyond them it is either left out
// (it cannot reach the Surface), clamped (a box, exactly), or worked out here
// cell by cell and drawn as one-cell runs, so that both platforms draw the
// same cells and none of them hangs. A one-cell line's runs are the cells GDI
// gives the same ideal line within the limits (nearest cell, an exact half to
// the upper or left one, in every direction); wide strokes and ellipses are
// the cells within half the pen of the ideal figure, which GDI's own outline
// of a figure it can draw may not match cell for cell at its edges.
#pragma once

#include <cstdint>
#include <vector>

// Style bits of DrawBox and DrawEllipse; other bits are ignored.
inline constexpr int32_t DRAW_OUTLINE = 1;
inline constexpr int32_t DRAW_FILL = 2;

// Coordinates up to this magnitude go to GDI unchanged.
inline constexpr int32_t GDI_COORD_LIMIT = 1 << 26;
// Pens up to this width go to GDI unchanged for lines and boxes.
inline constexpr int32_t GDI_PEN_LIMIT = 1 << 16;
// Ellipses up to this width and height and this pen width go to GDI unchanged.
inline constexpr int32_t GDI_ELLIPSE_SIZE_LIMIT = 1 << 15;
inline constexpr int32_t GDI_ELLIPSE_PEN_LIMIT = 1 << 8;

// A one-cell line from (x1, y1) toward (x2, y2), the end point left out.
struct Segment {
    int32_t x1, y1, x2, y2;
};

enum class PlanKind {
    Skip, // nothing of the figure can land in the Surface
    Direct, // hand the coordinates to GDI with style and penWidth
    Runs, // draw the runs with a one-cell pen instead of the figure
};

struct DrawPlan {
    PlanKind kind = PlanKind::Direct;
    int32_t style = 0; // the style bits the drawing needs
    int32_t penWidth = 0; // the width of the pen to make
    int32_t a = 0, b = 0, c = 0, d = 0; // Direct: x1, y1, x2, y2 or left, top, right, bottom
    std::vector<Segment> runs;
};

// A negative pen width draws as its magnitude, as Wine's GDI already does.
int64_t PenSpan(int32_t width);

DrawPlan PlanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t penWidth);
DrawPlan PlanBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth);
DrawPlan PlanEllipse(
    int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t penWidth);
