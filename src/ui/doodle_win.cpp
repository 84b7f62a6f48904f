// Mouse drawing. Each move of a drag draws one segment of the stroke straight
// into the Surface, between two grain steps, so the grains meet the new wall
// (or the emptied cells) at the very next step.
#include "ui/doodle_win.h"

#include <algorithm>

#include "app/app.h"
#include "draw/primitives_win.h"
#include "host/display_scale_win.h"
#include "sim/gate.h"
#include "sim/reservoir.h"
#include "sim/world.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"
#include "ui/doodle_pointer_win.h"
#include "ui/doodle_record.h"
#include "ui/undo_history.h"

int32_t DoodleEnabled = 0;
int32_t PenSizeChoice = 0;
int32_t EraserSizeChoice = 0;
int32_t DragMode = DRAG_NONE;
Point DragPoint = {0, 0};

namespace {

// The stroke's width in cells for the drag mode, 1 for the thinnest.
int32_t StrokeWidth(int32_t mode)
{
    return 2 * (mode == DRAG_ERASER ? EraserSizeChoice : PenSizeChoice);
}

void ShowPointerFor(int32_t mode)
{
    ShowStrokePointer(std::max(StrokeWidth(mode), 1) * DisplayScale);
}

// A drag starts only when none is running, doodle on or off, and captures
// the mouse so that its moves and its release come here from anywhere.
LRESULT StartDrag(HWND window, int32_t mode, LPARAM lParam)
{
    if (DragMode != DRAG_NONE)
        return 0;
    DragMode = mode;
    DragPoint = CellFromLParam(lParam);
    SetCapture(window);
    // No pointer is asked for while the mouse is captured: the eraser's is
    // shown now.
    if (DoodleEnabled != 0)
        ShowPointerFor(mode);
    return 0;
}

// Only the button that started the drag ends it, and with it the stroke.
LRESULT EndDrag(int32_t mode)
{
    if (DragMode == mode) {
        DragMode = DRAG_NONE;
        EndUndoStroke();
        ReleaseCapture();
        if (DoodleEnabled != 0)
            ShowPointerFor(DRAG_PEN);
    }
    return 0;
}

} // namespace

LRESULT OnLeftButtonDown(HWND window, UINT, WPARAM, LPARAM lParam)
{
    return StartDrag(window, DRAG_PEN, lParam);
}

LRESULT OnRightButtonDown(HWND window, UINT, WPARAM, LPARAM lParam)
{
    return StartDrag(window, DRAG_ERASER, lParam);
}

LRESULT OnLeftButtonUp(HWND, UINT, WPARAM, LPARAM)
{
    return EndDrag(DRAG_PEN);
}

LRESULT OnRightButtonUp(HWND, UINT, WPARAM, LPARAM)
{
    return EndDrag(DRAG_ERASER);
}

LRESULT OnCaptureChanged(HWND window, UINT, WPARAM, LPARAM lParam)
{
    // lParam is the window that gains the capture: this one taking it again
    // loses nothing.
    if (reinterpret_cast<HWND>(lParam) != window) {
        DragMode = DRAG_NONE;
        EndUndoStroke();
    }
    return 0;
}

LRESULT OnSetCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (DoodleEnabled == 0 || reinterpret_cast<HWND>(wParam) != window || LOWORD(lParam) != HTCLIENT)
        return DefWindowProcA(window, message, wParam, lParam);
    ShowPointerFor(DragMode == DRAG_NONE ? DRAG_PEN : DragMode);
    return TRUE;
}

LRESULT OnMouseMove(HWND, UINT, WPARAM, LPARAM lParam)
{
    if (DoodleEnabled == 0 || DragMode == DRAG_NONE)
        return 0;
    const Point point = CellFromLParam(lParam);
    const bool pen = DragMode == DRAG_PEN;
    const int32_t width = StrokeWidth(DragMode);
    // What the segment changes is kept for saving the doodle; the Surface's
    // bits are read only after GDI has finished drawing into them.
    const CellRect area = StrokeArea(DragPoint.x, DragPoint.y, point.x, point.y, width);
    GdiFlush();
    KeepStrokeArea(Surface, area);
    SetPenWidth(width);
    DrawLine(DragPoint.x, DragPoint.y, point.x, point.y, PaletteColor(pen ? CELL_WALL : CELL_EMPTY));
    DragPoint = point;
    SetPenWidth(0);
    // A wide eraser reaches the border; the grain step relies on it being whole.
    DrawBorder();
    GdiFlush();
    NoteStrokeChanges(Surface, area);
    NoteUndoChanges(KeptCells.data(), Surface, area, GateMoves);
    return 0;
}

void UndoLastStroke()
{
    GdiFlush();
    const CellRect area = LastStrokeArea();
    KeepStrokeArea(Surface, area);
    UndoStroke(Surface, GrainList.data(), GrainCount, GateMoves);
    DrawBorder();
    GdiFlush();
    NoteStrokeChanges(Surface, area);
}

void ForgetStrokes()
{
    if (DragMode != DRAG_NONE) {
        DragMode = DRAG_NONE;
        ReleaseCapture();
    }
    ForgetUndoHistory();
    ForgetDoodleMarks();
}
