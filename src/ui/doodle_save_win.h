// The system menu's "save the doodle": what the pen and the eraser changed
// since the start or the last save, appended to the scene script as lines
// that draw it again at the next start.
#pragma once

#include <windows.h>

// Appends the lines to the script at path, leaving the old file whole if
// anything fails; nothing is written when nothing changed. Returns 0 or the
// system's error code.
DWORD SaveDoodleTo(const wchar_t* path);
// Saves to the script the program read at start, "init.txt" in the current
// folder; a failure is told in a message box owned by owner. Returns 0 when
// saved or when there was nothing new to save, 1 when refused.
int SaveDoodle(HWND owner);
