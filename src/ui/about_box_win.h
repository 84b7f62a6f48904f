// The about box: the program's name, version and notes, as the dialog
// resource DIALOG_ABOUT lays them out. The system menu opens it, and the
// screensaver shows it for its settings.
#pragma once

#include <windows.h>

// The about box's dialog procedure: OK, Enter and closing end it.
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
