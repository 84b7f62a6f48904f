// The platform's wait for the thread's input. It lives alone in its own unit
// so that test programs can link a wait of their own in its place, one that
// fails as Windows 7 fails a wait it does not understand.
#pragma once

#include <windows.h>

// What wakes the wait: every kind of input and message. Only bits that
// Windows 7 knows: it refuses the whole wait for any other (Windows 8's
// QS_TOUCH and QS_POINTER among them), and the wait then fails at once.
inline constexpr DWORD INPUT_WAKE_MASK = QS_ALLINPUT;

// Sleeps until the thread's queue has input (WAIT_OBJECT_0) or ms pass
// (WAIT_TIMEOUT); INFINITE waits for input alone. WAIT_FAILED when the system
// refused the wait.
DWORD WaitForInput(DWORD ms);
