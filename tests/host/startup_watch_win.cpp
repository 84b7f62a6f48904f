// Linked into the start-up failure children, beside the real WinMain: watches
// from before WinMain that start-up ends quietly. Exit codes of its own tell
// the parent what went wrong instead:
//   77  a window of the program was shown
//   78  start-up did not end, and WindowDC is the screen's DC
//   79  start-up did not end
#include <windows.h>

#include "surface/surface_win.h"

namespace {

constexpr UINT EXIT_SHOWN = 77;
constexpr UINT EXIT_ON_SCREEN = 78;
constexpr UINT EXIT_RUNNING = 79;
// A start-up that fails ends in milliseconds; one that goes on runs forever.
constexpr DWORD RUNNING_MS = 10000;

LRESULT CALLBACK WatchShowing(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if ((sent->message == WM_SHOWWINDOW && sent->wParam != 0) ||
            (sent->message == WM_WINDOWPOSCHANGING &&
                (reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags & SWP_SHOWWINDOW) != 0))
            ExitProcess(EXIT_SHOWN);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI WatchRunning(void*)
{
    Sleep(RUNNING_MS);
    // The screen's DC belongs to no window of the program.
    const HWND owner = WindowDC != nullptr ? WindowFromDC(WindowDC) : nullptr;
    ExitProcess(WindowDC != nullptr && (owner == nullptr || owner == GetDesktopWindow()) ? EXIT_ON_SCREEN
                                                                                         : EXIT_RUNNING);
}

// Runs before WinMain, on its thread.
const bool Watching = [] {
    SetWindowsHookExA(WH_CALLWNDPROC, WatchShowing, nullptr, GetCurrentThreadId());
    CloseHandle(CreateThread(nullptr, 0, WatchRunning, nullptr, 0, nullptr));
    return true;
}();

} // namespace
