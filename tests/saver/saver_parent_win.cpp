// saver_parent W H [inprocess]: the window that a screensaver test hands to
// korvel.scr, as the screensaver settings hand theirs: a top-level window
// whose client area is W x H at (100, 100), titled "Korvel saver test parent
// N" after its handle N. With "inprocess" it runs the
// saver's own preview in it, on a thread of its own: a child window that
// belongs to another process draws nothing under Wine, so this is how a test
// sees what the preview draws; the process then ends only as the saver ends
// it. It prints "hwnd N", then answers one line for each command read from
// its input:
//   child     "child X Y W H" of its first child window, or "child none"
//   about     "about OWNER ENABLED" of the about box: the box's owner (0 for
//             none) and whether this window is enabled; or "about none"
//   closeabout  closes the about box: "closed"
//   saver     "saver TOPMOST POPUP LEFT TOP RIGHT BOTTOM" of the saver's
//             full-screen window, or "saver none"
//   cursor    "cursor SHOWING": whether the system shows the mouse cursor
//   activate  makes this window the active one: "activated"
//   name FILE "name TEXT": string 1 of that screensaver, which the settings
//             list shows, or "name none"
//   settings  "settings OWNER ENABLED NONE SELF" of the saver's settings
//             dialog: its owner, whether this window is enabled, whether its
//             None button is, and its own handle; or "settings none"
//   script    "script PATH<tab>NOTE": the script and the word on it that the
//             settings show, in UTF-8
//   press ID  the settings' button of that id is clicked: "pressed"
//   open PATH the file dialog that Choose... opened takes PATH (UTF-8) as
//             its file name and is told Open: "opened", or "open none"
//   message   "message TEXT" of a message box over the settings, its lines
//             joined by blanks, or "message none"; "closemessage" closes it
//   stale     "stale N": the handle of a window made and destroyed at once
//   destroy   destroys this window and, unless the saver runs in it, ends:
//             "destroyed"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <windows.h>

#include <dlgs.h>

#include "res/resource_ids.h"
#include "saver/saver_win.h"
#include "support/line_commands_win.h"

namespace {

HWND Parent = nullptr;
bool SaverInProcess = false;

void Answer(const char* command);

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TEST_COMMAND) {
        Answer(reinterpret_cast<const char*>(lParam));
        std::fflush(stdout);
        return 0;
    }
    if (message == WM_PAINT) {
        // A grey that the Surface's palette does not have.
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        const HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &paint.rcPaint, grey);
        DeleteObject(grey);
        EndPaint(window, &paint);
        return 0;
    }
    // With the saver inside, only the saver may end the process.
    if (message == WM_DESTROY && !SaverInProcess)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

unsigned long long Number(HWND window)
{
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window));
}

std::string Utf8(const std::wstring& text)
{
    std::string out(text.size() * 4 + 1, '\0');
    const int length = WideCharToMultiByte(
        CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
    return out;
}

// A window's text as it holds it: GetWindowText would only ask an edit of
// another process for the text it was made with.
std::wstring TextOf(HWND window)
{
    std::wstring text(32768, L'\0');
    text.resize(static_cast<size_t>(
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

HWND SettingsDialog()
{
    return FindWindowW(L"#32770", L"Korvel screensaver settings");
}

// A dialog owned by owner, with that title.
HWND OwnedDialog(HWND owner, const wchar_t* title)
{
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", title); w != nullptr;
         w = FindWindowExW(nullptr, w, L"#32770", title))
        if (GetWindow(w, GW_OWNER) == owner)
            return w;
    return nullptr;
}

// The settings' answers; false for a command that is not theirs.
bool AnswerSettings(const char* command)
{
    const HWND settings = SettingsDialog();
    if (std::strcmp(command, "settings") == 0) {
        if (settings == nullptr)
            std::printf("settings none\n");
        else
            std::printf("settings %llu %d %d %llu\n", Number(GetWindow(settings, GW_OWNER)),
                IsWindowEnabled(Parent) ? 1 : 0, IsWindowEnabled(GetDlgItem(settings, ID_SAVER_NONE)) ? 1 : 0,
                Number(settings));
    } else if (std::strcmp(command, "script") == 0) {
        std::printf("script %s\t%s\n", Utf8(TextOf(GetDlgItem(settings, ID_SAVER_SCRIPT))).c_str(),
            Utf8(TextOf(GetDlgItem(settings, ID_SAVER_SCRIPT_NOTE))).c_str());
    } else if (std::strncmp(command, "press ", 6) == 0) {
        const int id = std::atoi(command + 6);
        PostMessageW(settings, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
            reinterpret_cast<LPARAM>(GetDlgItem(settings, id)));
        std::printf("pressed\n");
    } else if (std::strncmp(command, "open ", 5) == 0) {
        const HWND open = OwnedDialog(settings, L"Choose the screensaver's scene script");
        // The file name box: an edit, or a combo box with its edit inside.
        HWND name = open != nullptr ? GetDlgItem(open, edt1) : nullptr;
        if (open != nullptr && name == nullptr)
            name = GetDlgItem(open, cmb13);
        if (name == nullptr) {
            std::printf("open none\n");
            return true;
        }
        std::wstring path(std::strlen(command + 5) + 1, L'\0');
        path.resize(static_cast<size_t>(
            MultiByteToWideChar(CP_UTF8, 0, command + 5, -1, path.data(), static_cast<int>(path.size())) -
            1));
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        std::printf("opened\n");
    } else if (std::strcmp(command, "message") == 0 || std::strcmp(command, "closemessage") == 0) {
        const HWND box = OwnedDialog(settings, L"Korvel");
        if (box == nullptr) {
            std::printf("message none\n");
        } else if (command[0] == 'c') {
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            std::printf("closed\n");
        } else {
            // The static that holds the text: id 0xFFFF in the system's boxes.
            std::string text = Utf8(TextOf(GetDlgItem(box, 0xFFFF)));
            for (char& c : text)
                if (c == '\n' || c == '\r')
                    c = ' ';
            std::printf("message %s\n", text.c_str());
        }
    } else {
        return false;
    }
    return true;
}

void Answer(const char* command)
{
    if (AnswerSettings(command))
        return;
    if (std::strcmp(command, "child") == 0) {
        const HWND child = GetWindow(Parent, GW_CHILD);
        RECT r = {};
        if (child == nullptr || !GetWindowRect(child, &r)) {
            std::printf("child none\n");
            return;
        }
        MapWindowPoints(nullptr, Parent, reinterpret_cast<POINT*>(&r), 2);
        std::printf("child %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else if (std::strcmp(command, "about") == 0 || std::strcmp(command, "closeabout") == 0) {
        const HWND about = FindWindowA("#32770", "DIALOG_1");
        if (about == nullptr)
            std::printf("about none\n");
        else if (command[0] == 'c')
            std::printf("closed %d\n", PostMessageA(about, WM_CLOSE, 0, 0) ? 1 : 0);
        else
            std::printf(
                "about %llu %d\n", Number(GetWindow(about, GW_OWNER)), IsWindowEnabled(Parent) ? 1 : 0);
    } else if (std::strcmp(command, "saver") == 0) {
        const HWND saver = FindWindowA("KORVEL_SCR", nullptr);
        RECT r = {};
        if (saver == nullptr || !GetWindowRect(saver, &r)) {
            std::printf("saver none\n");
            return;
        }
        const LONG_PTR style = GetWindowLongPtrA(saver, GWL_STYLE);
        const LONG_PTR extended = GetWindowLongPtrA(saver, GWL_EXSTYLE);
        std::printf("saver %d %d %ld %ld %ld %ld\n", (extended & WS_EX_TOPMOST) != 0 ? 1 : 0,
            (style & WS_POPUP) != 0 && (style & (WS_CAPTION | WS_THICKFRAME)) == 0 ? 1 : 0, r.left, r.top,
            r.right, r.bottom);
    } else if (std::strcmp(command, "cursor") == 0) {
        CURSORINFO cursor = {};
        cursor.cbSize = sizeof cursor;
        GetCursorInfo(&cursor);
        std::printf("cursor %d\n", (cursor.flags & CURSOR_SHOWING) != 0 ? 1 : 0);
    } else if (std::strncmp(command, "name ", 5) == 0) {
        const HMODULE saver = LoadLibraryExA(command + 5, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        char name[64] = {};
        if (saver != nullptr && LoadStringA(saver, 1, name, sizeof name) > 0)
            std::printf("name %s\n", name);
        else
            std::printf("name none\n");
        if (saver != nullptr)
            FreeLibrary(saver);
    } else if (std::strcmp(command, "activate") == 0) {
        SetForegroundWindow(Parent);
        SetActiveWindow(Parent);
        std::printf("activated\n");
    } else if (std::strcmp(command, "stale") == 0) {
        const HWND gone = CreateWindowExA(
            0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        DestroyWindow(gone);
        std::printf("stale %llu\n", Number(gone));
    } else if (std::strcmp(command, "destroy") == 0) {
        DestroyWindow(Parent);
        std::printf("destroyed\n");
        std::fflush(stdout);
        if (!SaverInProcess)
            std::exit(0);
    } else {
        std::printf("unknown %s\n", command);
    }
}

DWORD WINAPI RunPreview(void*)
{
    RunSaver(Parent);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "inprocess") == 0))
        return 2;
    SaverInProcess = argc == 4;
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "KORVEL_SAVER_TEST_PARENT";
    RegisterClassA(&windowClass);
    Parent = CreateWindowExA(0, windowClass.lpszClassName, "Korvel saver test parent",
        WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, width, height, nullptr, nullptr,
        windowClass.hInstance, nullptr);
    // A title of its own, so that a test tells its windows apart.
    char title[64];
    std::snprintf(title, sizeof title, "Korvel saver test parent %llu", Number(Parent));
    SetWindowTextA(Parent, title);
    std::printf("hwnd %llu\n", Number(Parent));
    std::fflush(stdout);
    if (SaverInProcess)
        CreateThread(nullptr, 0, RunPreview, nullptr, 0, nullptr);
    ReadCommandsInto(Parent);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
