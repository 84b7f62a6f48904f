// The screensaver's windows run the very world and frames of korvel.exe
// (BuildWorld, AdvanceFrame, the frame services' pacing) and copy the
// Surface magnified by a whole factor, which the system's stretching does by
// repeating each cell into a sharp square of pixels, whatever its stretch
// mode. Into a smaller area, such as the preview, it is shrunk by our own
// copy, which keeps the one-cell walls that the system's stretching drops or
// blurs.
#include "saver/saver_win.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <mmsystem.h>

#include "app/app.h"
#include "app/script_run.h"
#include "host/display_scale_win.h"
#include "host/frame.h"
#include "host/startup_win.h"
#include "host/window_win.h"
#include "res/resource_ids.h"
#include "saver/saver.h"
#include "saver/saver_screens.h"
#include "saver/saver_settings_win.h"
#include "sim/world.h"
#include "surface/surface_win.h"
#include "ui/about_box_win.h"
#include "wing/wing_win.h"

namespace {

constexpr char SAVER_CLASS_NAME[] = "KORVEL_SCR";
// The longest path the system's file calls take.
constexpr size_t LONGEST_PATH = 32768;

bool FullScreen = false;
HWND PreviewParent = nullptr;
// The full-screen window's place and the Surface's in it.
SaverLayout FullScreenLayout = {};
PointerStart StartPointer = {};
bool Ending = false;
std::wstring ScriptPath;

// Every way out goes through here once: destroying the window deactivates it,
// and that must not end it a second time.
void End(HWND window)
{
    if (Ending)
        return;
    Ending = true;
    DestroyWindow(window);
}

// The Surface shrunk for an area smaller than it, in the Surface's own
// colours: a WinG bitmap of its own, so that its copy to the window, too,
// sends only what changed.
HDC ShrunkDC = nullptr;
HBITMAP ShrunkBitmap = nullptr;
uint8_t* Shrunk = nullptr;
int32_t ShrunkStride = 0;
PixelRect ShrunkView = {};

// A bitmap of the view's size, made anew when the view changes size.
bool MakeShrunkBitmap(const PixelRect& view)
{
    if (Shrunk != nullptr && view.width == ShrunkView.width && view.height == ShrunkView.height)
        return true;
    if (ShrunkDC == nullptr)
        ShrunkDC = WinGCreateDC();
    SurfaceHeader format = {};
    WinGRecommendDIBFormat(reinterpret_cast<BITMAPINFO*>(&format));
    format.header.biWidth = view.width;
    format.header.biHeight = -view.height;
    GetDIBColorTable(SurfaceDC, 0, 256, format.colours);
    void* bits = nullptr;
    const HBITMAP made = WinGCreateBitmap(ShrunkDC, reinterpret_cast<const BITMAPINFO*>(&format), &bits);
    if (made == nullptr)
        return false;
    SelectObject(ShrunkDC, made);
    if (ShrunkBitmap != nullptr)
        DeleteObject(ShrunkBitmap);
    ShrunkBitmap = made;
    Shrunk = static_cast<uint8_t*>(bits);
    // DIB rows are whole 32-bit words.
    ShrunkStride = (view.width + 3) & ~3;
    ShrunkView = view;
    return true;
}

void CopySurface(HDC dc)
{
    const PixelRect view = SaverWindowView();
    if (view.width >= SURFACE_WIDTH) {
        WinGStretchBlt(
            dc, view.x, view.y, view.width, view.height, SurfaceDC, 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT);
        return;
    }
    if (view.width <= 0 || !MakeShrunkBitmap(view))
        return;
    ShrinkSurface(Surface, view.width, view.height, ShrunkStride, Shrunk);
    WinGBitBlt(dc, view.x, view.y, view.width, view.height, ShrunkDC, 0, 0);
}

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    // The black class brush has already erased the margins. As in Korvel's
    // own window, the paint sends everything and reaches only the update
    // region, so the next copy sends everything too.
    const HDC dc = BeginPaint(window, &paint);
    WinGSendWholeNext();
    CopySurface(dc);
    WinGSendWholeNext();
    EndPaint(window, &paint);
}

bool UserIsBack(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
        return true;
    // Another program's window became the active one.
    case WM_ACTIVATEAPP:
        return wParam == FALSE;
    default:
        return false;
    }
}

// Looked at once a frame rather than in mouse messages: those come only while
// the pointer is over this window, which a monitor plugged in is not until
// the window covers it anew, and Windows sends one when the window appears
// under a pointer that has not moved.
void WatchPointer()
{
    POINT cursor = {};
    if (GetCursorPos(&cursor) && PointerMovedAway(StartPointer, cursor.x, cursor.y))
        End(MainWindow);
}

} // namespace

std::wstring SaverModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that filled the buffer may have been cut short.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= LONGEST_PATH)
            return {};
        path.resize(path.size() * 2);
    }
}

namespace {

void RegisterSaverClass()
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = SaverWndProc;
    windowClass.hInstance = AppInstance;
    windowClass.hIcon = LoadIconA(AppInstance, ICON_PROGRAM);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = SAVER_CLASS_NAME;
    RegisterClassA(&windowClass);
}

// Where the full-screen window goes over the monitors there are now.
PixelRect LayOutScreens()
{
    const SaverScreens screens = FindSaverScreens();
    FullScreenLayout = LayOutFullScreen(screens.virtualScreen, screens.primary);
    return FullScreenLayout.window;
}

// Monitors came, went or moved: the window covers them anew, all of it
// repainted black, since the Surface may have moved off what it showed.
void CoverScreensAgain(HWND window)
{
    const PixelRect at = LayOutScreens();
    SetWindowPos(window, nullptr, at.x, at.y, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
}

} // namespace

HWND CreateSaverWindow(HWND parent)
{
    FullScreen = parent == nullptr;
    PreviewParent = parent;
    RegisterSaverClass();
    if (FullScreen) {
        const PixelRect at = LayOutScreens();
        return CreateWindowExA(WS_EX_TOPMOST, SAVER_CLASS_NAME, WINDOW_TITLE, WS_POPUP, at.x, at.y, at.width,
            at.height, nullptr, nullptr, AppInstance, nullptr);
    }
    RECT area = {};
    GetClientRect(parent, &area);
    return CreateWindowExA(0, SAVER_CLASS_NAME, WINDOW_TITLE, WS_CHILD, 0, 0, area.right, area.bottom, parent,
        nullptr, AppInstance, nullptr);
}

PixelRect SaverWindowView()
{
    return FullScreen ? FullScreenLayout.view : FitSurface(ClientWidth, ClientHeight);
}

void CopySaverFrame()
{
    CopySurface(WindowDC);
}

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (FullScreen && UserIsBack(message, wParam)) {
        End(window);
        return 0;
    }
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_CLOSE:
        End(window);
        return 0;
    case WM_SYSCOMMAND:
        // No second screensaver over this one.
        if (FullScreen && (wParam & 0xFFF0) == SC_SCREENSAVE)
            return 0;
        break;
    case WM_DISPLAYCHANGE:
        if (FullScreen)
            CoverScreensAgain(window);
        break;
    case WM_DPICHANGED:
    case WM_GETDPISCALEDSIZE_MESSAGE:
        // The saver covers every monitor at whatever scale, and its factor
        // follows the pixels it has: Korvel's own window sizing is not for it.
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        break;
    }
    // Size, palette and the end of the window as in Korvel's own window.
    return WndProc(window, message, wParam, lParam);
}

void RunSaver(HWND parent)
{
    POINT cursor = {};
    if (parent == nullptr && GetCursorPos(&cursor))
        StartPointer = {true, cursor.x, cursor.y};
    MainWindow = CreateSaverWindow(parent);
    if (MainWindow == nullptr)
        std::exit(0);
    WindowDC = GetDC(MainWindow);
    if (CreateSurface() != 0)
        std::exit(0);

    // A screensaver starts in the system's folder: its script is the one
    // chosen in its settings, else the one beside it.
    ScriptPath = SaverScriptPath(ChosenSaverScript(), SaverModulePath());
    ScriptFilePath = ScriptPath.c_str();
    BuildWorld(static_cast<uint32_t>(std::time(nullptr)));

    if (FullScreen)
        ShowCursor(FALSE);
    ShowWindow(MainWindow, SW_SHOW);
    UpdateWindow(MainWindow);
    // The frame wait's timeouts in 1 ms steps, as korvel.exe has them.
    timeBeginPeriod(1);
    for (;;) {
        AdvanceFrame();
        PumpMessages();
        if (FullScreen) {
            WatchPointer();
        } else if (!IsWindow(PreviewParent)) {
            // A parent whose process died takes our window with it, and no
            // destroy message comes: the next wait takes this quit instead.
            PostQuitMessage(0);
        }
        CopySaverFrame();
        WaitSince(-FRAME_PERIOD_MS);
    }
}

void ShowSaverAbout(HWND owner)
{
    DialogBoxParamW(AppInstance, L"" DIALOG_ABOUT, owner, AboutDlgProc, 0);
}
