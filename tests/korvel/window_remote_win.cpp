// window_remote: does to the Korvel window, from another process, what a
// user and a window manager would do to it: minimize and restore it, move it,
// cover it with another window, change the palette under it. The test display
// has no window manager, so the end-to-end tests do these from the Windows
// side. Reads one command a line from its input and answers one line for
// each, once the call has returned:
//   find          "window N" of the window of class KORVEL titled Korvel, or
//                 "window none"; the later commands act on that window
//   minimize      ShowWindow SW_MINIMIZE: "minimized ICONIC"
//   restore       ShowWindow SW_RESTORE: "restored ICONIC"
//   where         "at WX WY CX CY": the window's top-left corner and its
//                 client area's, on the screen
//   move X Y      puts the window's top-left corner at (X, Y), then answers
//                 as where does
//   cover X Y W H shows a topmost magenta window of its own there, over
//                 Korvel's: "covered"
//   uncover       hides it again: "uncovered"
//   palette       sends WM_QUERYNEWPALETTE, then WM_PALETTECHANGED from the
//                 cover window: "palette Q C", the two results (-1 if a send
//                 timed out)
//   box           "box TEXT" of a message box that the window owns, its
//                 lines joined by " | ", in UTF-8, or "box none"
//   dismiss       presses the message box's OK: "dismissed"
//   about         "about L T R B WL WT WR WB": the outer rectangle of the
//                 about box that the window owns and the work area of its
//                 monitor, or "about none"
//   answer WORD   presses the message box's button yes, no or cancel:
//                 "answered WORD", or "unasked WORD" when the box has no
//                 such button (or there is no box)
//   topmost       "topmost 1" while the window stays above the others, else
//                 "topmost 0"
#include <cstdio>
#include <cstring>
#include <windows.h>

#include "support/line_commands_win.h"

namespace {

// A send to a window of a process that the test has stopped waits this long.
constexpr UINT SEND_TIMEOUT_MS = 5000;
HWND Control = nullptr;
HWND Cover = nullptr;
HWND Korvel = nullptr;

// A message box (dialog class #32770) owned by Korvel's window.
HWND OwnedBox()
{
    HWND box = nullptr;
    while ((box = FindWindowExA(nullptr, box, "#32770", nullptr)) != nullptr)
        if (GetWindow(box, GW_OWNER) == Korvel && IsWindowVisible(box))
            return box;
    return nullptr;
}

BOOL CALLBACK AddStaticText(HWND child, LPARAM text)
{
    char name[16] = {};
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "Static") != 0)
        return TRUE;
    // UTF-8, so that a message in any language reads right.
    wchar_t wide[1024] = {};
    GetWindowTextW(child, wide, 1024);
    char line[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, line, sizeof line, nullptr, nullptr);
    std::strncat(reinterpret_cast<char*>(text), line, 4000);
    return TRUE;
}

void ShowBox()
{
    const HWND box = OwnedBox();
    if (box == nullptr) {
        std::printf("box none\n");
        return;
    }
    static char text[8192];
    text[0] = '\0';
    EnumChildWindows(box, AddStaticText, reinterpret_cast<LPARAM>(text));
    std::printf("box ");
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n')
            std::printf(" | ");
        else if (*c != '\r')
            std::putchar(*c);
    }
    std::printf("\n");
}

void ShowAboutBox()
{
    HWND box = nullptr;
    while ((box = FindWindowExA(nullptr, box, "#32770", "DIALOG_1")) != nullptr)
        if (GetWindow(box, GW_OWNER) == Korvel && IsWindowVisible(box))
            break;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    RECT outer = {};
    if (box == nullptr || !GetWindowRect(box, &outer) ||
        !GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor)) {
        std::printf("about none\n");
        return;
    }
    const RECT& work = monitor.rcWork;
    std::printf("about %ld %ld %ld %ld %ld %ld %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom,
        work.left, work.top, work.right, work.bottom);
}

LRESULT SendWaiting(UINT message, WPARAM wParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(Korvel, message, wParam, 0, SMTO_NORMAL, SEND_TIMEOUT_MS, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

void Answer(const char* command)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (std::strcmp(command, "find") == 0) {
        Korvel = FindWindowA("KORVEL", "Korvel");
        if (Korvel == nullptr)
            std::printf("window none\n");
        else
            std::printf("window %lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(Korvel)));
    } else if (std::strcmp(command, "minimize") == 0) {
        ShowWindow(Korvel, SW_MINIMIZE);
        std::printf("minimized %d\n", IsIconic(Korvel) ? 1 : 0);
    } else if (std::strcmp(command, "restore") == 0) {
        ShowWindow(Korvel, SW_RESTORE);
        std::printf("restored %d\n", IsIconic(Korvel) ? 1 : 0);
    } else if (std::strcmp(command, "where") == 0 || std::sscanf(command, "move %d %d", &x, &y) == 2) {
        if (command[0] == 'm')
            SetWindowPos(Korvel, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT outer = {};
        GetWindowRect(Korvel, &outer);
        POINT origin = {0, 0};
        ClientToScreen(Korvel, &origin);
        std::printf("at %ld %ld %ld %ld\n", outer.left, outer.top, origin.x, origin.y);
    } else if (std::sscanf(command, "cover %d %d %d %d", &x, &y, &width, &height) == 4) {
        SetWindowPos(Cover, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        UpdateWindow(Cover);
        std::printf("covered\n");
    } else if (std::strcmp(command, "uncover") == 0) {
        ShowWindow(Cover, SW_HIDE);
        std::printf("uncovered\n");
    } else if (std::strcmp(command, "palette") == 0) {
        const LRESULT query = SendWaiting(WM_QUERYNEWPALETTE, 0);
        const LRESULT changed = SendWaiting(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(Cover));
        std::printf("palette %ld %ld\n", static_cast<long>(query), static_cast<long>(changed));
    } else if (std::strcmp(command, "box") == 0) {
        ShowBox();
    } else if (std::strcmp(command, "about") == 0) {
        ShowAboutBox();
    } else if (std::strcmp(command, "dismiss") == 0) {
        PostMessageA(OwnedBox(), WM_COMMAND, IDOK, 0);
        std::printf("dismissed\n");
    } else if (std::strncmp(command, "answer ", 7) == 0) {
        const char* word = command + 7;
        const int id = std::strcmp(word, "yes") == 0 ? IDYES
            : std::strcmp(word, "no") == 0           ? IDNO
            : std::strcmp(word, "cancel") == 0       ? IDCANCEL
                                                     : 0;
        const HWND box = OwnedBox();
        if (box != nullptr && id != 0 && GetDlgItem(box, id) != nullptr) {
            PostMessageA(
                box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
            std::printf("answered %s\n", word);
        } else {
            std::printf("unasked %s\n", word);
        }
    } else if (std::strcmp(command, "topmost") == 0) {
        const LONG_PTR style = GetWindowLongPtrA(Korvel, GWL_EXSTYLE);
        std::printf("topmost %d\n", (style & WS_EX_TOPMOST) != 0 ? 1 : 0);
    } else {
        std::printf("unknown %s\n", command);
    }
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TEST_COMMAND) {
        Answer(reinterpret_cast<const char*>(lParam));
        std::fflush(stdout);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // A colour that Korvel's palette does not have.
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        const HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &paint.rcPaint, magenta);
        DeleteObject(magenta);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

ATOM Register(const char* name, WNDPROC procedure)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass);
}

} // namespace

int main()
{
    Register("KORVEL_REMOTE", ControlProc);
    Register("KORVEL_REMOTE_COVER", CoverProc);
    // A message-only window that takes the commands.
    Control = CreateWindowExA(
        0, "KORVEL_REMOTE", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
    Cover = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "KORVEL_REMOTE_COVER",
        "Korvel test cover", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (Control == nullptr || Cover == nullptr)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    ReadCommandsInto(Control);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
