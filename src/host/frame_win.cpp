// Frame services over the thread's message queue. The wait sleeps in the
// platform's wait for a message or a timeout, so the animation costs next to
// no processor time, yet each message is handled as soon as it arrives.
#include "host/frame.h"

#include <algorithm>
#include <windows.h>

#include "host/clock.h"
#include "host/display_scale_win.h"
#include "host/input_wait_win.h"
#include "host/pacing.h"
#include "host/startup_win.h"
#include "surface/surface_win.h"
#include "wing/wing_win.h"

uint32_t LastPumpTick = 0;
uint32_t LastWaitTick = 0;

namespace {

// Dispatches every pending message; the quit message ends the process, and
// whatever lies behind it is never dispatched.
void Drain()
{
    while (PeekMessageA(&CurrentMessage, nullptr, 0, 0, PM_REMOVE)) {
        if (CurrentMessage.message == WM_QUIT)
            Shutdown();
        TranslateMessage(&CurrentMessage);
        DispatchMessageA(&CurrentMessage);
    }
}

} // namespace

void PumpMessages()
{
    Drain();
    RealizePendingPalette();
    LastPumpTick = TickCount();
}

void WaitSince(int32_t ms)
{
    const WaitPlan plan = PlanWait(ms, TickCount(), LastWaitTick);
    bool sleptOut = false;
    // The time is tested before the first drain: a wait whose time is already
    // up handles no message at all.
    while (RemainingWait(plan, TickCount()) > 0) {
        Drain();
        const uint32_t remaining = RemainingWait(plan, TickCount());
        sleptOut = remaining > 0 && SleepUntilInput(remaining);
    }
    RealizePendingPalette();
    const uint32_t now = WaitEndStamp(plan, TickCount(), sleptOut);
    LastPumpTick = now;
    LastWaitTick = now;
}

bool SleepUntilInput(uint32_t ms)
{
    const DWORD woke = WaitForInput(ms);
    if (woke == WAIT_OBJECT_0)
        return false;
    // Failed at once, for whatever reason: a loop around the wait would spin.
    if (woke != WAIT_TIMEOUT)
        Sleep(std::min(ms, FAILED_WAIT_SLEEP_MS));
    return true;
}

void PumpMessagesEvery(uint32_t interval)
{
    if (!PumpDue(LastPumpTick, TickCount(), interval))
        return;
    LastPumpTick = TickCount();
    PumpMessages();
}

void RealizePendingPalette()
{
    if (PaletteChangePending == 0)
        return;
    PaletteChangePending = 0;
    // Pixels already on the screen may have changed their colours.
    WinGSendWholeNext();
    if (static_cast<int>(RealizePalette(WindowDC)) > 0)
        InvalidateRect(MainWindow, nullptr, TRUE);
}

int Present()
{
    if (DisplayScale != 1)
        return CopyScaledSurface(WindowDC);
    return WinGBitBlt(WindowDC, 0, 0, ClientWidth, ClientHeight, SurfaceDC, 0, 0);
}
