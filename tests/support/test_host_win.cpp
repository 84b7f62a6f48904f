#include "support/test_host_win.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/app.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

static LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void OpenTestHost()
{
    if (MainWindow == nullptr) {
        AppInstance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass = {};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.hInstance = AppInstance;
        windowClass.lpszClassName = "KORVEL_TEST_HOST";
        RegisterClassA(&windowClass);
        MainWindow = CreateWindowExA(0, "KORVEL_TEST_HOST", "test", WS_OVERLAPPED, 0, 0, 336, 402, nullptr,
            nullptr, AppInstance, nullptr);
        WindowDC = GetDC(MainWindow);
        CreateSurface();
        return;
    }
    PaintSurfaceWhite();
}

void UseAppPalette()
{
    if (PaletteEntryCount == 0)
        BuildPalette();
}

namespace {

// Wine reports no GDI objects at all through GetGuiResources. There the count
// is read off its handle table, whose slot number is the low word of every
// handle: a new object takes a free slot before a fresh one, so once a batch
// of probe objects has taken every free slot, each lower slot that no probe
// took is held by a live object. Enough probes for every slot that a test
// frees at once.
constexpr int PROBES = 1024;

DWORD SlotsHeld()
{
    std::array<HRGN, PROBES> probes = {};
    uint32_t highest = 0;
    for (HRGN& probe : probes) {
        probe = CreateRectRgn(0, 0, 1, 1);
        highest = std::max<uint32_t>(highest, LOWORD(reinterpret_cast<uintptr_t>(probe)));
    }
    for (int i = PROBES; i-- > 0;)
        DeleteObject(probes[i]);
    return highest + 1 - PROBES;
}

} // namespace

DWORD GdiObjectCount()
{
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    return reported != 0 ? reported : SlotsHeld();
}
