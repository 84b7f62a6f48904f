// The remembered window position.
#pragma once

#include <windows.h>

// The position is kept in korvel.ini, section "Window", keys "x" and "y".
#include "ui/profile_win.h"

// Moves the still hidden window to the saved position, if there is one, then
// shows and paints it.
void RestoreWindowPosition();
// WM_CLOSE: saves the window's restored position and destroys the window.
LRESULT OnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
