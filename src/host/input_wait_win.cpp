// The wait for input through MsgWaitForMultipleObjectsEx, with no handles.
#include "host/input_wait_win.h"

DWORD WaitForInput(DWORD ms)
{
    // Input already seen but not removed still wakes the wait at once.
    return MsgWaitForMultipleObjectsEx(0, nullptr, ms, INPUT_WAKE_MASK, MWMO_INPUTAVAILABLE);
}
