// Which messages end the about box: its procedure on boxes of the module's
// own template, opened modeless so that each message is sent straight to it.
// Ending a box hides it.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/placement.h"

namespace {

HWND OpenBox()
{
    return CreateDialogParamW(GetModuleHandleW(nullptr), L"DIALOG_1", nullptr, AboutDlgProc, 0);
}

TEST(AboutBoxCommands, OnlyTheWholeOkCommandAndClosingEndIt)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    // One box takes every message that must leave it open: showing a box
    // costs the display a while.
    constexpr Case stays[] = {
        {"cancel, as Escape sends it", WM_COMMAND, IDCANCEL},
        {"OK's id with another notification", WM_COMMAND, MAKEWPARAM(IDOK, 1)},
        {"another command", WM_COMMAND, 3},
    };
    HWND box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(IsWindowVisible(box));
    for (const Case& c : stays) {
        EXPECT_EQ(SendMessageW(box, c.message, c.wParam, 0), 0) << c.name;
        EXPECT_TRUE(IsWindowVisible(box)) << c.name;
    }
    DestroyWindow(box);

    constexpr Case ends[] = {
        {"OK clicked", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)},
        {"the close message", WM_CLOSE, 0},
    };
    for (const Case& c : ends) {
        box = OpenBox();
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(SendMessageW(box, c.message, c.wParam, 0), 0) << c.name;
        EXPECT_FALSE(IsWindowVisible(box)) << c.name;
        DestroyWindow(box);
    }
}

} // namespace
