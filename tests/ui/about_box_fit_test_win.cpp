// Every text line of the about box fits its control in the font the box
// really gets (the system font, which the Wine prefix may map to a Japanese
// one): a static text wraps a line that is too wide, and with one line of
// height the rest is cut off unseen.
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

#include "ui/about_box_win.h"

namespace {

TEST(AboutBoxLines, EachFitsOnItsControlsOneLine)
{
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), L"DIALOG_1", nullptr, AboutDlgProc, 0);
    ASSERT_NE(dialog, nullptr);
    int lines = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        const LONG type = GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK;
        if (_wcsicmp(name, L"Static") != 0 || type != SS_LEFT)
            continue;
        ++lines;
        wchar_t text[128] = {};
        GetWindowTextW(child, text, 128);
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        RECT client;
        GetClientRect(child, &client);
        HDC dc = GetDC(child);
        auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
        // As the static control lays its text out.
        RECT wrapped = client;
        DrawTextW(dc, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        SIZE extent = {};
        GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        EXPECT_LE(extent.cx, client.right) << "the line is wider than its control";
        EXPECT_LE(wrapped.bottom, client.bottom) << "the line wraps";
    }
    DestroyWindow(dialog);
    EXPECT_EQ(lines, 5);
}

} // namespace
