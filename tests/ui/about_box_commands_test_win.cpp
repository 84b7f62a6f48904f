// Which messages end the about box: its procedure on boxes of the module's
// own template, opened modeless so that each message is sent straight to it.
// Ending a box hides it.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/about_box_win.h"

namespace {

TEST(AboutBoxCommands, OnlyTheWholeOkCommandAndClosingEndIt)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool ends;
    };
    // Two boxes take every message, each until one ends it: showing a box
    // costs the display a while.
    constexpr Case cases[] = {
        {"cancel, as Escape sends it", WM_COMMAND, IDCANCEL, false},
        {"OK's id with another notification", WM_COMMAND, MAKEWPARAM(IDOK, 1), false},
        {"another command", WM_COMMAND, 3, false},
        {"the close message", WM_CLOSE, 0, true},
        {"OK clicked", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), true},
    };
    HWND box = nullptr;
    for (const Case& c : cases) {
        if (box == nullptr) {
            box = CreateDialogParamW(GetModuleHandleW(nullptr), L"DIALOG_1", nullptr, AboutDlgProc, 0);
            ASSERT_NE(box, nullptr) << c.name;
            ASSERT_TRUE(IsWindowVisible(box)) << c.name;
        }
        EXPECT_EQ(SendMessageW(box, c.message, c.wParam, 0), 0) << c.name;
        EXPECT_EQ(IsWindowVisible(box) == 0, c.ends) << c.name;
        if (c.ends) {
            DestroyWindow(box);
            box = nullptr;
        }
    }
}

} // namespace
