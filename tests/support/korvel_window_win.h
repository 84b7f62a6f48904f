// The program's own window, made by start-up's own functions: class "KORVEL"
// with the real WndProc, the hidden window with its own DC, and the real WinG
// Surface, for tests that send real messages through the window procedure.
#pragma once

// Creates it once per process; later calls do nothing.
void OpenKorvelWindow();
