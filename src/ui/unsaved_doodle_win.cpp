// Asking before unsaved strokes are lost, and telling that a save worked.
// The texts are Japanese, like the menu; the wide calls keep them whole
// whatever the system's code page.
#include "ui/unsaved_doodle_win.h"

#include <string>

#include "files/whole_file_names.h"
#include "host/startup_win.h"
#include "surface/surface_win.h"
#include "ui/doodle_record.h"
#include "ui/doodle_save_win.h"

namespace {

constexpr UINT_PTR NOTICE_TIMER = 1;
constexpr UINT NOTICE_MS = 2000;

// The name of the script that a save appends to, without its folder.
std::wstring ScriptName()
{
    const std::wstring path = DoodleScriptPath();
    return path.substr(NameStart(path));
}

// The title with a notice after it, for NOTICE_MS. The window is an ANSI
// one: its default procedure's wide form keeps the Japanese text whole.
void ShowNotice(const std::wstring& notice)
{
    const std::string title = WINDOW_TITLE;
    const std::wstring caption = std::wstring(title.begin(), title.end()) + L" - " + notice;
    DefWindowProcW(MainWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
    SetTimer(MainWindow, NOTICE_TIMER, NOTICE_MS, nullptr);
}

} // namespace

bool DoodleUnsaved()
{
    // The Surface's bits are read only after GDI has finished drawing.
    GdiFlush();
    return !DoodleBoxes(Surface).empty();
}

int AskToSaveDoodle(HWND owner, DoodleAt at)
{
    if (!DoodleUnsaved())
        return 0;
    const std::wstring before = at == DoodleAt::CLOSING ? L"閉じる前に" : L"砂時計を最初からやり直す前に";
    const std::wstring question =
        L"保存していない落書きがあります。\n" + before + L"、" + ScriptName() + L" に保存しますか?";
    const int answer = MessageBoxW(owner, question.c_str(), L"Korvel", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO)
        return 0;
    if (answer == IDYES)
        return SaveDoodleTelling(owner);
    return 1;
}

int SaveDoodleTelling(HWND owner)
{
    const bool unsaved = DoodleUnsaved();
    if (SaveDoodle(owner) != 0)
        return 1;
    ShowNotice(unsaved ? ScriptName() + L" に保存しました" : L"保存する新しい落書きはありません");
    return 0;
}

LRESULT OnNoticeTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (wParam != NOTICE_TIMER)
        return DefWindowProcA(window, message, wParam, lParam);
    KillTimer(window, NOTICE_TIMER);
    SetWindowTextA(window, WINDOW_TITLE);
    return 0;
}
