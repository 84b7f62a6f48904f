// korvel.scr's windows: Korvel's world full screen or in the preview of the
// screensaver settings, and the about box in place of settings.
#pragma once

#include <windows.h>

// Runs the world in a topmost popup over the primary monitor (parent null)
// or in a child filling the client area of parent. Never returns: the
// process ends, with exit code 0, when the user comes back or the parent
// goes away.
[[noreturn]] void RunSaver(HWND parent);

// The about box, owned by owner if it is not null.
void ShowSaverAbout(HWND owner);

// The saver window's procedure: the full-screen window ends on a key, a
// button, the wheel or the loss of activation (a move of the pointer past
// the slack is watched by the frame loop); both draw the Surface fitted to
// their client area. The rest is Korvel's own WndProc.
LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
