// A hidden window with its own DC and the real WinG Surface, set up as
// start-up sets them up, for tests that draw through real GDI.
#pragma once

#include <windows.h>

// Creates MainWindow, WindowDC and the Surface once per process; later calls
// repaint the Surface white and put the null pen and brush back.
void OpenTestHost();

// Builds the application's own palette once, as start-up builds it.
void UseAppPalette();

// Number of GDI objects the process owns now, up to a constant under Wine.
DWORD GdiObjectCount();
