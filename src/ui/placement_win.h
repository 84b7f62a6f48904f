// The remembered window position.
#pragma once

#include <windows.h>

// The profile file that keeps the position, section "Window", keys "x" and
// "y". A bare name, so the system keeps it in the Windows directory.
extern const char* ProfileFileName;
// The folder of the user's own korvel.ini (the wide calls, as a user's
// folder may be named outside the ANSI code page): where the system refuses
// to write the file above (a 64-bit program of a user without administrator
// rights), the position is kept there and read from there while it holds
// one. nullptr: %LOCALAPPDATA%\Korvel, created when first written.
extern const wchar_t* LocalProfileFolder;

// Moves the still hidden window to the saved position, if there is one, then
// shows and paints it.
void RestoreWindowPosition();
// WM_CLOSE: saves the window's restored position and destroys the window.
LRESULT OnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
