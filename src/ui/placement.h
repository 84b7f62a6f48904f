// The remembered window position and the about box.
#pragma once

#include <windows.h>

// The profile file that keeps the position, section "Window", keys "x" and
// "y". A bare name, so the system keeps it in the Windows directory.
extern const char* ProfileFileName;

// Moves the still hidden window to the saved position, if there is one, then
// shows and paints it.
void RestoreWindowPosition();
// WM_CLOSE: saves the window's restored position and destroys the window.
LRESULT OnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The about box's dialog procedure: OK, Enter and closing end it.
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
