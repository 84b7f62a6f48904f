// Finds the about box that this thread opened. Other test programs share the
// display and may have an about box of their own open at the same time.
#pragma once

#include <cwchar>
#include <windows.h>

inline BOOL CALLBACK MatchAboutBox(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    wchar_t title[16] = {};
    GetClassNameW(window, name, 16);
    GetWindowTextW(window, title, 16);
    if (std::wcscmp(name, L"#32770") != 0 || std::wcscmp(title, L"DIALOG_1") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

inline HWND ThisThreadsAboutBox()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), MatchAboutBox, reinterpret_cast<LPARAM>(&found));
    return found;
}
