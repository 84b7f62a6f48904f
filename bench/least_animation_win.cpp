// The least animation that shows what korvel.exe shows: a yardstick for the
// processor time of korvel.exe itself, measured beside it by
// bench/measure_korvel.py. One window of Korvel's client size and styles, one
// 8-bit DIB section of the Surface's size with a 256-entry colour table,
// filled once with the scene and copied to the window by one BitBlt every
// 30 ms, as Korvel's Present copies it; between frames the program sleeps in
// the same wait for messages as Korvel's. No grain moves and nothing is drawn.
// Closing the window ends it with exit code 0.
#include <cstdint>
#include <windows.h>

#include <mmsystem.h>

#include "support/scene_cells.h"

namespace {

constexpr char CLASS_NAME[] = "KORVEL_LEAST";
// What bench/measure_korvel.py looks for.
constexpr char TITLE[] = "Korvel least animation";
constexpr DWORD STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr uint64_t FRAME_MS = 30;

// Korvel's colours by cell value; the rest of the table stays black.
constexpr RGBQUAD COLOURS[4] = {{0, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 0, 0}, {255, 160, 0, 0}};

struct BitmapHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

HDC BitmapDC = nullptr;

uint64_t NowMs()
{
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<uint64_t>(count.QuadPart) * 1000 / static_cast<uint64_t>(frequency.QuadPart);
}

void Present(HDC dc)
{
    BitBlt(dc, 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, BitmapDC, 0, 0, SRCCOPY);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        Present(BeginPaint(window, &paint));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Dispatches every pending message; false once the quit message came.
bool Drain(int& exitCode)
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            exitCode = static_cast<int>(message.wParam);
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC | CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = CLASS_NAME;
    RegisterClassA(&windowClass);
    RECT outer = {0, 0, SURFACE_WIDTH, SURFACE_HEIGHT};
    AdjustWindowRect(&outer, STYLE, FALSE);
    const HWND window = CreateWindowExA(0, CLASS_NAME, TITLE, STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 1;
    const HDC windowDC = GetDC(window);

    BitmapHeader format = {};
    format.header.biSize = sizeof(BITMAPINFOHEADER);
    format.header.biWidth = SURFACE_WIDTH;
    format.header.biHeight = -SURFACE_HEIGHT; // top-down, as Korvel's Surface
    format.header.biPlanes = 1;
    format.header.biBitCount = 8;
    format.header.biCompression = BI_RGB;
    for (int i = 0; i < 4; ++i)
        format.colours[i] = COLOURS[i];
    BitmapDC = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    const HBITMAP bitmap = CreateDIBSection(
        BitmapDC, reinterpret_cast<const BITMAPINFO*>(&format), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap == nullptr)
        return 1;
    SelectObject(BitmapDC, bitmap);
    static uint32_t grains[GRAIN_CAPACITY];
    scene_cells::Build(static_cast<uint8_t*>(pixels), grains);

    // Timeouts in 1 ms steps instead of the system's 15.6 ms, as Korvel asks.
    timeBeginPeriod(1);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    int exitCode = 0;
    uint64_t deadline = NowMs();
    while (Drain(exitCode)) {
        const uint64_t now = NowMs();
        if (now < deadline) {
            MsgWaitForMultipleObjectsEx(
                0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        Present(windowDC);
        // A late frame is not caught up in a burst: the next comes 30 ms on.
        deadline = deadline + FRAME_MS > now ? deadline + FRAME_MS : now + FRAME_MS;
    }
    timeEndPeriod(1);
    return exitCode;
}
