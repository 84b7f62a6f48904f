// The program's items in the window's system menu and the commands they send.
// The texts are Japanese; they are kept as UTF-16 and given to the wide menu
// calls, so they read right whatever the system's code page.
#include "ui/system_menu_win.h"

#include "host/window_win.h"
#include "res/resource_ids.h"
#include "surface/surface_win.h"
#include "ui/about_box_win.h"
#include "ui/doodle_save_win.h"
#include "ui/doodle_win.h"
#include "ui/placement_win.h"

HMENU SystemMenu = nullptr;

namespace {

void MarkItem(UINT id, bool checked)
{
    CheckMenuItem(SystemMenu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Moves the check mark of a size submenu from the old choice to the new one.
void ChooseSize(int32_t& choice, UINT base, WPARAM id)
{
    MarkItem(base + static_cast<UINT>(choice), false);
    choice = static_cast<int32_t>(id - base);
    MarkItem(static_cast<UINT>(id), true);
}

bool IsSizeItem(WPARAM id, UINT base)
{
    return id >= base && id < base + SIZE_CHOICES;
}

} // namespace

void BuildSystemMenu()
{
    SystemMenu = GetSystemMenu(MainWindow, FALSE);

    HMENU pen = CreatePopupMenu();
    AppendMenuW(pen, MF_STRING | MF_CHECKED, CMD_PEN_SIZE_BASE + 0, L"細い");
    AppendMenuW(pen, MF_STRING, CMD_PEN_SIZE_BASE + 1, L"普通");
    AppendMenuW(pen, MF_STRING, CMD_PEN_SIZE_BASE + 2, L"太い");

    HMENU eraser = CreatePopupMenu();
    AppendMenuW(eraser, MF_STRING | MF_CHECKED, CMD_ERASER_SIZE_BASE + 0, L"小さい");
    AppendMenuW(eraser, MF_STRING, CMD_ERASER_SIZE_BASE + 1, L"普通");
    AppendMenuW(eraser, MF_STRING, CMD_ERASER_SIZE_BASE + 2, L"大きい");

    AppendMenuW(SystemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(SystemMenu, MF_STRING, CMD_DOODLE, L"落書きOn");
    AppendMenuW(SystemMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(pen), L"ペンの太さ");
    AppendMenuW(SystemMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(eraser), L"消しゴムの大きさ");
    AppendMenuW(SystemMenu, MF_STRING, CMD_SAVE_DOODLE, L"落書きを保存");
    AppendMenuW(SystemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(SystemMenu, MF_STRING, CMD_ABOUT, L"Korvelについて");
}

void RegisterUiHandlers()
{
    AddMessageHandler(WM_CLOSE, OnClose);
    AddMessageHandler(WM_SYSCOMMAND, OnSysCommand);
    AddMessageHandler(WM_RBUTTONDOWN, OnRightButtonDown);
    AddMessageHandler(WM_RBUTTONUP, OnRightButtonUp);
    AddMessageHandler(WM_LBUTTONDOWN, OnLeftButtonDown);
    AddMessageHandler(WM_LBUTTONUP, OnLeftButtonUp);
    AddMessageHandler(WM_MOUSEMOVE, OnMouseMove);
    AddMessageHandler(WM_CAPTURECHANGED, OnCaptureChanged);
    AddMessageHandler(WM_COMMAND, OnMenuCommand);
}

LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The whole of wParam: the program's ids are small numbers that share no
    // bits with the standard SC_ commands.
    if (wParam == CMD_DOODLE) {
        DoodleEnabled = 1 - DoodleEnabled;
        MarkItem(CMD_DOODLE, DoodleEnabled != 0);
        return 0;
    }
    if (wParam == CMD_ABOUT) {
        DialogBoxParamW(AppInstance, L"" DIALOG_ABOUT, MainWindow, AboutDlgProc, 0);
        return 0;
    }
    if (wParam == CMD_SAVE_DOODLE) {
        SaveDoodle(window);
        return 0;
    }
    if (IsSizeItem(wParam, CMD_PEN_SIZE_BASE)) {
        ChooseSize(PenSizeChoice, CMD_PEN_SIZE_BASE, wParam);
        return 0;
    }
    if (IsSizeItem(wParam, CMD_ERASER_SIZE_BASE)) {
        ChooseSize(EraserSizeChoice, CMD_ERASER_SIZE_BASE, wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnMenuCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A menu's command has notification code 0 and no control window.
    const WPARAM id = LOWORD(wParam);
    const bool fromMenu = HIWORD(wParam) == 0 && lParam == 0;
    if (fromMenu && (IsSizeItem(id, CMD_PEN_SIZE_BASE) || IsSizeItem(id, CMD_ERASER_SIZE_BASE)))
        return OnSysCommand(window, WM_SYSCOMMAND, id, 0);
    return DefWindowProcA(window, message, wParam, lParam);
}
