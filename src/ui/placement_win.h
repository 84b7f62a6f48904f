// The remembered window: its position, and in a section of its own how it
// is shown (the view factor chosen and whether it stays on top).
#pragma once

#include <cstdint>
#include <windows.h>

// The position is kept in korvel.ini, section "Window", keys "x" and "y".
#include "ui/profile_win.h"

// The section beside "Window" that keeps how the window is shown: "factor",
// the view factor chosen (none while absent), and "topmost", 1 while the
// window stays above the others.
inline constexpr char VIEW_SECTION[] = "View";

// 1 while the window stays above other windows.
extern int32_t AlwaysOnTop;
// Puts the window above other windows for good (1) or among them (0).
void SetAlwaysOnTop(int32_t on);
// The view at factor (1 to VIEW_FACTORS), or as much of it as fits the work
// area of the window's monitor; kept at close.
void ChooseViewFactor(int32_t factor);

// Takes how the window was shown when it was last closed, moves the still
// hidden window to the saved position, if there is one, then shows and
// paints it.
void RestoreWindowPosition();
// WM_CLOSE: asks first about a doodle not yet saved, and stays open when the
// user keeps it; else saves the window's restored position and how it is
// shown, and destroys the window.
LRESULT OnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
