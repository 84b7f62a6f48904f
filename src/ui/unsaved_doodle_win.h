// The doodle not saved yet: the question before it would be lost, and the
// caption that tells, without a click, that a save worked.
#pragma once

#include <cstdint>
#include <windows.h>

// What is about to happen to the strokes that are not saved yet.
enum class DoodleAt : uint8_t { CLOSING, FRESH_HOURGLASS };

// Whether the pen or the eraser changed walls since the start or the last
// save, so that a save would write something.
bool DoodleUnsaved();
// With strokes unsaved, asks whether to save them first (Yes, No, Cancel).
// Returns 0 to go on: nothing unsaved, No, or Yes and saved. Returns 1 to
// keep things as they are: Cancel, or Yes and the save refused (its own
// message box told why).
int AskToSaveDoodle(HWND owner, DoodleAt at);
// The menu's save: after it, the caption tells for two seconds that the
// lines were saved, and where, or that there was nothing new to save.
// Returns what SaveDoodle does.
int SaveDoodleTelling(HWND owner);
// WM_TIMER: the caption's notice is over, the title is the program's again.
LRESULT OnNoticeTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
