// The doodle pen: with doodle on, a left-button drag draws wall into the
// Surface and a right-button drag erases whatever the cells hold.
#pragma once

#include <cstdint>
#include <windows.h>

#include "host/mouse_point.h"

inline constexpr int32_t DRAG_NONE = 0;
inline constexpr int32_t DRAG_PEN = 1;
inline constexpr int32_t DRAG_ERASER = 2;

extern int32_t DoodleEnabled; // 1 while mouse drawing is on
extern int32_t PenSizeChoice; // 0..2: the pen is 2 x this wide
extern int32_t EraserSizeChoice; // 0..2: the eraser is 2 x this wide
extern int32_t DragMode; // DRAG_NONE, DRAG_PEN or DRAG_ERASER
extern Point DragPoint; // where the drag's next segment starts

LRESULT OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnLeftButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnRightButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnRightButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CAPTURECHANGED: the system took the capture away (a focus change, a
// popup, another window's capture), so the button's release goes elsewhere;
// the drag ends here instead, and plain moves draw nothing after it.
LRESULT OnCaptureChanged(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SETCURSOR: while doodling, over the client area, the pointer shows the
// stroke's width at the view's factor; elsewhere the default's pointer.
LRESULT OnSetCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes back the last stroke (the one being drawn, if any), kept in the
// doodle's record as a stroke of its own, so that a save writes its undoing;
// the border is drawn again after it.
void UndoLastStroke();
// A world built afresh: the drag, the undo history and the doodle's record
// start again.
void ForgetStrokes();
