// korvel.scr's windows: Korvel's world full screen or in the preview of the
// screensaver settings, and the settings dialog that chooses its script.
#pragma once

#include <string>
#include <windows.h>

#include "saver/saver.h"

// Runs the world in the window that CreateSaverWindow makes. Never returns:
// the process ends, with exit code 0, when the user comes back or the parent
// goes away.
[[noreturn]] void RunSaver(HWND parent);

// The saver's window, not yet shown: with a null parent a topmost popup over
// the whole virtual screen, every monitor, which it covers anew when the
// display changes; else a child filling the client area of parent.
HWND CreateSaverWindow(HWND parent);

// Where the Surface goes in the saver window's client area: full screen,
// fitted to the primary monitor where that lies in the window; in the
// preview, fitted to the client area.
PixelRect SaverWindowView();

// A frame's copy of the Surface to the saver window, there: only the cells
// that changed since the last copy, or all of it when the window may show
// something else.
void CopySaverFrame();

// The about box, owned by owner if it is not null.
void ShowSaverAbout(HWND owner);

// The program's own path, korvel.scr's; empty if the system does not tell.
std::wstring SaverModulePath();

// The saver window's procedure: the full-screen window ends on a key, a
// button, the wheel or the loss of activation (a move of the pointer past
// the slack is watched by the frame loop); both draw the Surface where
// SaverWindowView puts it. The rest is Korvel's own WndProc.
LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
