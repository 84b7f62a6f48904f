// The window procedure: the application's handler for a message runs first,
// then the built-in handling of paint, palette, size, destroy and the input
// queues.
#include "host/window_win.h"

#include <array>
#include <new>

#include "host/display_scale.h"
#include "host/display_scale_win.h"
#include "host/frame.h"
#include "sim/world.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"
#include "wing/wing_win.h"

HandlerNode* HandlerChain = nullptr;
InputRing<uint8_t> KeyQueue = {};
InputRing<MouseState> ClickQueue = {};

namespace {

struct KeyByte {
    WPARAM virtualKey;
    uint8_t byte;
};
// The keys that arrive only as key presses; every other key that matters
// arrives as its typed character.
constexpr std::array<KeyByte, 5> KEY_TABLE = {{
    {VK_RIGHT, 28},
    {VK_LEFT, 29},
    {VK_UP, 30},
    {VK_DOWN, 31},
    {VK_DELETE, 17},
}};

constexpr int32_t CLICK_LEFT = 1;
constexpr int32_t CLICK_RIGHT = 2;

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    // The class owns its DC, so this is WindowDC.
    const HDC dc = BeginPaint(window, &paint);
    if (PaletteEntryCount > 0) {
        const HPALETTE kept = SelectPalette(dc, AppPalette, FALSE);
        if (RealizePalette(dc) != 0)
            InvalidateRect(window, nullptr, TRUE);
        SelectPalette(dc, kept, FALSE);
    }
    // The whole width that the last size message reported, every row, all
    // of it sent: what was there is lost. The copy reaches only the update
    // region, so elsewhere the window may still show an older picture than
    // this one, and the next copy is whole too.
    WinGSendWholeNext();
    if (DisplayScale != 1)
        CopyScaledSurface(dc);
    else
        WinGBitBlt(dc, 0, 0, ClientWidth, SURFACE_HEIGHT, SurfaceDC, 0, 0);
    WinGSendWholeNext();
    EndPaint(window, &paint);
}

void Realize(HWND window)
{
    if (PaletteEntryCount > 0)
        SelectPalette(WindowDC, AppPalette, FALSE);
    // Pixels already on the screen may have changed their colours.
    WinGSendWholeNext();
    if (RealizePalette(WindowDC) != 0)
        InvalidateRect(window, nullptr, TRUE);
}

} // namespace

void AddMessageHandler(UINT message, MessageHandler handler)
{
    // Without memory for the node the message simply keeps its built-in
    // handling.
    HandlerNode* node = new (std::nothrow) HandlerNode{message, handler, HandlerChain};
    if (node == nullptr)
        return;
    HandlerChain = node;
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = 0;
    for (const HandlerNode* node = HandlerChain; node != nullptr; node = node->next) {
        if (node->message == message) {
            result = node->handler(window, message, wParam, lParam);
            handled = true;
            break;
        }
    }

    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        ClientWidth = LOWORD(lParam);
        ClientHeight = HIWORD(lParam);
        // Resized, minimized or restored: what the window shows is not known.
        WinGSendWholeNext();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_KEYDOWN:
        for (const KeyByte& key : KEY_TABLE) {
            if (key.virtualKey == wParam)
                RingPut(KeyQueue, key.byte);
        }
        return 0;
    case WM_CHAR:
        RingPut(KeyQueue, static_cast<uint8_t>(wParam & 0xFF));
        return 0;
    case WM_LBUTTONDOWN:
        RingPut(ClickQueue, ClickFromPosition(static_cast<uint32_t>(lParam), CLICK_LEFT, DisplayScale));
        return 0;
    case WM_RBUTTONDOWN:
        RingPut(ClickQueue, ClickFromPosition(static_cast<uint32_t>(lParam), CLICK_RIGHT, DisplayScale));
        return 0;
    case WM_QUERYNEWPALETTE:
        Realize(window);
        return 0;
    case WM_PALETTEISCHANGING:
        if (PaletteEntryCount > 0)
            PaletteChangePending = 1;
        return 0;
    case WM_PALETTECHANGED:
        // A change that this window's own realization caused needs nothing.
        if (reinterpret_cast<HWND>(wParam) != window)
            Realize(window);
        return 0;
    case WM_DPICHANGED:
        // Windows 8.1 and later: on a monitor of another scale now, or its
        // scale changed. The suggested place keeps the window under the
        // pointer of a drag; the size is ours.
        ScaleWindow(window, LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETDPISCALEDSIZE_MESSAGE: {
        // Windows 10 1703 and later ask for the size at the coming scale, so
        // that the place they suggest fits it.
        const SIZE size = WindowSizeForDpi(static_cast<UINT>(wParam));
        *reinterpret_cast<SIZE*>(lParam) = size;
        return TRUE;
    }
    case WM_DISPLAYCHANGE:
        // A new mode of the display keeps nothing of what was on it; the
        // message itself keeps its usual handling.
        WinGSendWholeNext();
        break;
    default:
        break;
    }
    return handled ? result : DefWindowProcA(window, message, wParam, lParam);
}

void ClearKeys()
{
    RingClear(KeyQueue);
}

int GetKey()
{
    PumpMessages();
    if (RingEmpty(KeyQueue))
        return 0;
    return RingTake(KeyQueue);
}

int WaitKey()
{
    while (RingEmpty(KeyQueue)) {
        PumpMessages();
        if (RingEmpty(KeyQueue))
            SleepUntilInput(INFINITE);
    }
    return RingTake(KeyQueue);
}

int KeyAvailable()
{
    return RingEmpty(KeyQueue) ? 0 : 1;
}

void ClearClicks()
{
    RingClear(ClickQueue);
}

MouseState WaitClick()
{
    while (RingEmpty(ClickQueue)) {
        PumpMessages();
        if (RingEmpty(ClickQueue))
            SleepUntilInput(INFINITE);
    }
    return RingTake(ClickQueue);
}

int ClickAvailable()
{
    return RingEmpty(ClickQueue) ? 0 : 1;
}

MouseState PollMouse()
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    ScreenToClient(MainWindow, &cursor);
    const int32_t x = CellFromPixel(cursor.x, DisplayScale);
    const int32_t y = CellFromPixel(cursor.y, DisplayScale);
    int32_t buttons = 0;
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000)
        buttons = 1;
    if (GetAsyncKeyState(VK_RBUTTON) & 0x8000)
        buttons |= 2;
    return {x, y, buttons};
}
