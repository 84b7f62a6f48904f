// Linked into a start-up failure child: the system refuses to create any
// window of the thread, as it does when its handle quota or desktop heap runs
// out, here through a CBT hook installed before WinMain.
#include <windows.h>

namespace {

LRESULT CALLBACK RefuseWindows(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
        return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

const bool Refusing = [] {
    SetWindowsHookExA(WH_CBT, RefuseWindows, nullptr, GetCurrentThreadId());
    return true;
}();

} // namespace
