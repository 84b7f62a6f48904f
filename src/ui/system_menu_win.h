// The window's system menu, which carries every choice the program offers:
// doodle on/off, pen and eraser sizes, saving the doodle and the about box.
#pragma once

#include <cstdint>
#include <windows.h>

inline constexpr UINT CMD_DOODLE = 10;
inline constexpr UINT CMD_ABOUT = 11;
inline constexpr UINT CMD_PEN_SIZE_BASE = 20; // 20 + PenSizeChoice
inline constexpr UINT CMD_ERASER_SIZE_BASE = 30; // 30 + EraserSizeChoice
inline constexpr UINT CMD_SAVE_DOODLE = 40;
inline constexpr int32_t SIZE_CHOICES = 3;

extern HMENU SystemMenu;

// Appends the program's items to MainWindow's system menu.
void BuildSystemMenu();
// Hooks closing, the system menu and the mouse into the window procedure.
void RegisterUiHandlers();
// WM_SYSCOMMAND: the program's own items; everything else goes to the default
// window procedure.
LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COMMAND: Wine reports a choice in a submenu of the system menu as a
// plain menu command, not as WM_SYSCOMMAND; the size choices are taken from
// there too. Everything else goes to the default window procedure.
LRESULT OnMenuCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
