// The program's items in the window's system menu and the commands they send.
// The texts are Japanese; they are kept as UTF-16 and given to the wide menu
// calls, so they read right whatever the system's code page.
#include "ui/system_menu_win.h"

#include <ctime>

#include "app/app.h"
#include "host/display_scale_win.h"
#include "host/window_win.h"
#include "res/resource_ids.h"
#include "surface/surface_win.h"
#include "ui/about_box_win.h"
#include "ui/doodle_win.h"
#include "ui/placement_win.h"
#include "ui/undo_history.h"
#include "ui/unsaved_doodle_win.h"

HMENU SystemMenu = nullptr;
int32_t Paused = 0;

namespace {

// A held key repeats its character with this bit of lParam set.
constexpr LPARAM KEY_REPEATED = LPARAM{1} << 30;

// While the world is being built again; its script may take a while and
// lets messages through meanwhile.
bool Rebuilding = false;

void MarkItem(UINT id, bool checked)
{
    CheckMenuItem(SystemMenu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void EnableItem(UINT id, bool enabled)
{
    EnableMenuItem(SystemMenu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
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

bool IsViewItem(WPARAM id)
{
    return id >= CMD_VIEW_FACTOR_1 && id < CMD_VIEW_FACTOR_1 + VIEW_FACTORS;
}

// The world as a new run starts it, after asking about unsaved strokes.
void FreshHourglass(HWND window)
{
    if (Rebuilding || AskToSaveDoodle(window, DoodleAt::FRESH_HOURGLASS) != 0)
        return;
    Rebuilding = true;
    ForgetStrokes();
    ResetWorld(static_cast<uint32_t>(std::time(nullptr)));
    Rebuilding = false;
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
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, CMD_VIEW_FACTOR_1 + 0, L"1倍");
    AppendMenuW(view, MF_STRING, CMD_VIEW_FACTOR_1 + 1, L"2倍");
    AppendMenuW(view, MF_STRING, CMD_VIEW_FACTOR_1 + 2, L"3倍");

    AppendMenuW(SystemMenu, MF_STRING, CMD_SAVE_DOODLE, L"落書きを保存");
    AppendMenuW(SystemMenu, MF_STRING, CMD_UNDO, L"元に戻す\tCtrl+Z");
    AppendMenuW(SystemMenu, MF_STRING, CMD_PAUSE, L"一時停止\tSpace");
    AppendMenuW(SystemMenu, MF_STRING, CMD_FRESH_HOURGLASS, L"砂時計を最初から");
    AppendMenuW(SystemMenu, MF_STRING, CMD_ALWAYS_ON_TOP, L"最前面に表示");
    AppendMenuW(SystemMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"表示の大きさ");
    AppendMenuW(SystemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(SystemMenu, MF_STRING, CMD_ABOUT, L"Korvelについて");
    RefreshSystemMenu();
}

void RefreshSystemMenu()
{
    EnableItem(CMD_UNDO, CanUndo());
    MarkItem(CMD_PAUSE, Paused != 0);
    MarkItem(CMD_ALWAYS_ON_TOP, AlwaysOnTop != 0);
    const UINT dpi = WindowDpi(MainWindow);
    RECT place = {};
    GetWindowRect(MainWindow, &place);
    for (int32_t factor = 1; factor <= VIEW_FACTORS; ++factor) {
        const UINT id = CMD_VIEW_FACTOR_1 + static_cast<UINT>(factor - 1);
        MarkItem(id, factor == DisplayScale);
        EnableItem(id, ScaleFits(dpi, factor, place));
    }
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
    AddMessageHandler(WM_CHAR, OnKeyChar);
    AddMessageHandler(WM_INITMENU, OnInitMenu);
    AddMessageHandler(WM_SETCURSOR, OnSetCursor);
    AddMessageHandler(WM_TIMER, OnNoticeTimer);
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
        SaveDoodleTelling(window);
        return 0;
    }
    if (wParam == CMD_UNDO) {
        UndoLastStroke();
        RefreshSystemMenu();
        return 0;
    }
    if (wParam == CMD_PAUSE) {
        Paused = 1 - Paused;
        MarkItem(CMD_PAUSE, Paused != 0);
        return 0;
    }
    if (wParam == CMD_FRESH_HOURGLASS) {
        FreshHourglass(window);
        RefreshSystemMenu();
        return 0;
    }
    if (wParam == CMD_ALWAYS_ON_TOP) {
        SetAlwaysOnTop(1 - AlwaysOnTop);
        MarkItem(CMD_ALWAYS_ON_TOP, AlwaysOnTop != 0);
        return 0;
    }
    if (IsViewItem(wParam)) {
        ChooseViewFactor(static_cast<int32_t>(wParam - CMD_VIEW_FACTOR_1) + 1);
        RefreshSystemMenu();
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
    if (fromMenu &&
        (IsSizeItem(id, CMD_PEN_SIZE_BASE) || IsSizeItem(id, CMD_ERASER_SIZE_BASE) || IsViewItem(id)))
        return OnSysCommand(window, WM_SYSCOMMAND, id, 0);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnKeyChar(HWND window, UINT, WPARAM wParam, LPARAM lParam)
{
    // A held space bar would pause and go on by turns.
    if (wParam == KEY_PAUSE && (lParam & KEY_REPEATED) == 0)
        OnSysCommand(window, WM_SYSCOMMAND, CMD_PAUSE, 0);
    else if (wParam == KEY_UNDO)
        OnSysCommand(window, WM_SYSCOMMAND, CMD_UNDO, 0);
    return 0;
}

LRESULT OnInitMenu(HWND, UINT, WPARAM, LPARAM)
{
    RefreshSystemMenu();
    return 0;
}
