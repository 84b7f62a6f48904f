// The remembered window: its position, and in a section of its own how it
// is shown (the view factor chosen and whether it stays on top).
#pragma once

#include <cstdint>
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
