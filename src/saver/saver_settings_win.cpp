// The settings dialog of korvel.scr: it shows the script that /s and the
// preview draw, lets the user choose another with the system's file dialog
// or none, and keeps the choice in korvel.ini through the profile calls
// that keep the window's position.
#include "saver/saver_settings_win.h"

#include <commdlg.h>
#include <vector>

#include "files/error_words_win.h"
#include "files/whole_file_names.h"
#include "res/resource_ids.h"
#include "saver/saver.h"
#include "saver/saver_win.h"
#include "surface/surface_win.h"
#include "ui/profile_win.h"

namespace {

// The choice in the dialog, kept only on OK.
std::wstring Choice;

bool Exists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The script that /s would draw with the choice, and a word on it.
void ShowChoice(HWND dialog)
{
    const std::wstring beside = ScriptPathBeside(SaverModulePath());
    std::wstring shown;
    const wchar_t* note = L"None is chosen, and no init.txt lies beside korvel.scr: the screensaver "
                          L"draws the scene alone.";
    if (!Choice.empty()) {
        shown = Choice;
        note = Exists(SaverScriptPath(Choice, L""))
            ? L"Chosen here. None goes back to an init.txt beside korvel.scr, if there is one."
            : L"Not there now: the screensaver draws the scene without it until the file is back.";
    } else if (Exists(beside)) {
        shown = PlainPath(beside);
        note = L"The init.txt beside korvel.scr, as none is chosen here.";
    }
    SetDlgItemTextW(dialog, ID_SAVER_SCRIPT, shown.c_str());
    SetDlgItemTextW(dialog, ID_SAVER_SCRIPT_NOTE, note);
    EnableWindow(GetDlgItem(dialog, ID_SAVER_NONE), !Choice.empty());
}

// The system's file dialog, from the folder of the script chosen so far.
void Choose(HWND dialog)
{
    std::vector<wchar_t> file(32768, L'\0');
    std::wstring folder;
    if (!Choice.empty())
        folder = Choice.substr(0, Choice.find_last_of(L"\\/") + 1);
    OPENFILENAMEW open = {};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog;
    open.lpstrFilter = L"Scene scripts (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    open.lpstrFile = file.data();
    open.nMaxFile = static_cast<DWORD>(file.size());
    open.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    open.lpstrTitle = L"Choose the screensaver's scene script";
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetOpenFileNameW(&open))
        return;
    Choice = file.data();
    ShowChoice(dialog);
}

// OK: the choice into korvel.ini; false, after a message, when it could not
// be kept.
bool Keep(HWND dialog)
{
    const DWORD error =
        WriteProfileText(SAVER_SECTION, SAVER_SCRIPT_KEY, Choice.empty() ? nullptr : Choice.c_str());
    if (error == 0)
        return true;
    const std::wstring words = ErrorWords(error);
    const std::wstring text = L"The choice could not be kept in korvel.ini.\n\n" +
        (words.empty() ? L"Error " + std::to_wstring(error) + L"." : words);
    MessageBoxW(dialog, text.c_str(), L"Korvel", MB_OK | MB_ICONWARNING);
    return false;
}

INT_PTR CALLBACK SaverSettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        Choice = ChosenSaverScript();
        ShowChoice(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case ID_SAVER_CHOOSE:
        Choose(dialog);
        return TRUE;
    case ID_SAVER_NONE:
        Choice.clear();
        ShowChoice(dialog);
        // The focus leaves the button that is now disabled.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), TRUE);
        return TRUE;
    case ID_SAVER_ABOUT:
        ShowSaverAbout(dialog);
        return TRUE;
    case IDOK:
        if (Keep(dialog))
            EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

std::wstring ChosenSaverScript()
{
    std::wstring chosen;
    ReadProfileText(SAVER_SECTION, SAVER_SCRIPT_KEY, chosen);
    return chosen;
}

void ShowSaverSettings(HWND owner)
{
    DialogBoxParamW(AppInstance, L"" DIALOG_SAVER_SETTINGS, owner, SaverSettingsProc, 0);
}
