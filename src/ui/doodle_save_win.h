// The system menu's "save the doodle": what the pen and the eraser changed
// since the start or the last save, appended to the scene script as lines
// that draw it again at the next start.
#pragma once

#include <string>
#include <windows.h>

#include "files/whole_file_win.h"

// Appends the lines to the script at path (through links, to the file they
// lead to), leaving the old file whole if anything fails; nothing is written
// when nothing changed. Returns 0 or the system's error code; file tells why
// a save was refused and where a new script was kept.
DWORD SaveDoodleTo(const wchar_t* path, WholeFile& file);
DWORD SaveDoodleTo(const wchar_t* path);
// The message of a refused save of path, in the menu's language, with the
// system's reason as the system gives it.
std::wstring DoodleSaveMessage(const std::wstring& path, DWORD error, const WholeFile& file);
// The script that a save appends to: the one the program read at start,
// else "init.txt" in the current folder.
const wchar_t* DoodleScriptPath();
// Saves to DoodleScriptPath(). Returns 0 when saved or when there was nothing new to save, 1 when
// refused, told in a message box owned by owner.
int SaveDoodle(HWND owner);
