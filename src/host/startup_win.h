// Start-up's window and the end of the process.
#pragma once

#include <windows.h>

// The window class "KORVEL" and the title of the one window.
inline constexpr char WINDOW_CLASS_NAME[] = "KORVEL";
inline constexpr char WINDOW_TITLE[] = "Korvel";
// A caption, the system menu and a minimize box: no sizing, no maximizing.
inline constexpr DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Registers the class "KORVEL" of AppInstance, with WndProc and its own DC.
void RegisterWindowClass();
// Creates the hidden window, whose client area is exactly the Surface's size
// (each cell DisplayScale pixels each way on a scaled display), and keeps its
// own DC in WindowDC. Returns 0 when done, 1 when the system
// refused the window or its DC.
int CreateMainWindow();

// Releases the text font, the Surface bitmap and SurfaceDC, and ends the
// process with the code of CurrentMessage (the quit message's code).
[[noreturn]] void Shutdown();
