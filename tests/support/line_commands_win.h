// The line protocol of the test programs that other tests drive through
// their standard input: a thread of their own reads the lines, and the
// window's thread answers each, so that its windows stay painted meanwhile.
#pragma once

#include <windows.h>

// Each line, without its line end, reaches window as this message with the
// line's text in lParam (a const char*, valid while the handler runs).
inline constexpr UINT WM_TEST_COMMAND = WM_APP + 1;

// Starts reading standard input; at its end, window gets WM_CLOSE.
void ReadCommandsInto(HWND window);
