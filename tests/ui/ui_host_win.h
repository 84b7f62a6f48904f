// The program's own window with the real window procedure, its system menu
// built and the user-interface handlers registered as start-up leaves them.
#pragma once

#include <cstdint>
#include <windows.h>

// Once per process: the window and the Surface, the application's palette,
// BuildSystemMenu and RegisterUiHandlers. The profile
// points at a file of the test's own, so nothing touches the real one.
void OpenUiHost();

// lParam of a mouse message at (x, y), each packed as a 16-bit half.
LPARAM MouseAt(int32_t x, int32_t y);
