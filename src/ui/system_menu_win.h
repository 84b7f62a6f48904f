// The window's system menu, which carries every choice the program offers:
// doodle on/off, pen and eraser sizes, saving the doodle, undo, pause, a
// fresh hourglass, staying on top, the view's size and the about box.
#pragma once

#include <cstdint>
#include <windows.h>

inline constexpr UINT CMD_DOODLE = 10;
inline constexpr UINT CMD_ABOUT = 11;
inline constexpr UINT CMD_PEN_SIZE_BASE = 20; // 20 + PenSizeChoice
inline constexpr UINT CMD_ERASER_SIZE_BASE = 30; // 30 + EraserSizeChoice
inline constexpr UINT CMD_SAVE_DOODLE = 40;
inline constexpr UINT CMD_UNDO = 41;
inline constexpr UINT CMD_PAUSE = 42;
inline constexpr UINT CMD_FRESH_HOURGLASS = 43;
inline constexpr UINT CMD_ALWAYS_ON_TOP = 44;
inline constexpr UINT CMD_VIEW_FACTOR_1 = 45; // 45, 46, 47: the view at x1, x2, x3
inline constexpr int32_t SIZE_CHOICES = 3;

// The keys: Space pauses and goes on, Ctrl+Z (the character 0x1A) undoes.
inline constexpr WPARAM KEY_PAUSE = ' ';
inline constexpr WPARAM KEY_UNDO = 0x1A;

extern HMENU SystemMenu;
// 1 while the world stands still: no grain step, no gate tick.
extern int32_t Paused;

// Appends the program's items to MainWindow's system menu.
void BuildSystemMenu();
// Hooks closing, the system menu and the mouse into the window procedure.
void RegisterUiHandlers();
// WM_SYSCOMMAND: the program's own items; everything else goes to the default
// window procedure.
LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COMMAND: Wine reports a choice in a submenu of the system menu as a
// plain menu command, not as WM_SYSCOMMAND; the size and view choices are
// taken from there too. Everything else goes to the default window procedure.
LRESULT OnMenuCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CHAR: Space and Ctrl+Z. Every character still reaches the key queue.
LRESULT OnKeyChar(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_INITMENU: the menu about to open shows what holds now: undo grayed with
// nothing to undo, the view factors grayed whose window does not fit the
// monitor's work area, the check marks of pause, on top and the factor.
LRESULT OnInitMenu(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Brings the program's items in line with the state, as OnInitMenu does.
void RefreshSystemMenu();
