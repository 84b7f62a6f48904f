// The system menu as the window really holds it: the items and their texts,
// and each command sent as WM_SYSCOMMAND through the real window procedure,
// read back from the menu's check marks.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "surface/surface_win.h"
#include "ui/about_box_window_win.h"
#include "ui/doodle_win.h"
#include "ui/placement_win.h"
#include "ui/system_menu_win.h"
#include "ui/ui_host_win.h"

namespace {

bool Checked(UINT id)
{
    return (GetMenuState(SystemMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

std::wstring ItemText(HMENU menu, UINT position)
{
    wchar_t text[64] = {};
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    return text;
}

LRESULT SysCommand(WPARAM id)
{
    return SendMessageW(MainWindow, WM_SYSCOMMAND, id, 0);
}

class SystemMenuTest : public testing::Test {
protected:
    // Back to the state of start, through the commands themselves.
    void SetUp() override
    {
        OpenUiHost();
        if (DoodleEnabled != 0)
            SysCommand(CMD_DOODLE);
        SysCommand(CMD_PEN_SIZE_BASE);
        SysCommand(CMD_ERASER_SIZE_BASE);
    }

    // The menu agrees with the state: the doodle mark, and exactly one mark
    // in each size submenu, on base + choice.
    static void ExpectMarks(int32_t doodle, int32_t pen, int32_t eraser)
    {
        EXPECT_EQ(DoodleEnabled, doodle);
        EXPECT_EQ(PenSizeChoice, pen);
        EXPECT_EQ(EraserSizeChoice, eraser);
        EXPECT_EQ(Checked(CMD_DOODLE), doodle != 0);
        for (int32_t i = 0; i < SIZE_CHOICES; ++i) {
            EXPECT_EQ(Checked(CMD_PEN_SIZE_BASE + i), i == pen) << "pen item " << i;
            EXPECT_EQ(Checked(CMD_ERASER_SIZE_BASE + i), i == eraser) << "eraser item " << i;
        }
    }
};

TEST_F(SystemMenuTest, TheWindowClassCarriesTheProgramsIcon)
{
    const HICON classIcon = reinterpret_cast<HICON>(GetClassLongPtrA(MainWindow, GCLP_HICON));
    ASSERT_NE(classIcon, nullptr);
    // The module's own icon, which the system loads once and shares.
    EXPECT_EQ(classIcon, LoadIconA(GetModuleHandleA(nullptr), "ICON_1"));
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(classIcon, &info));
    BITMAP colour = {};
    GetObjectA(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(SystemMenuTest, AppendsTheItemsAfterTheStandardEntriesWithTheMarksOfTheStart)
{
    // Built afresh on the window's standard menu and read before any command
    // reaches it: the check marks are the ones the build itself sets.
    GetSystemMenu(MainWindow, TRUE);
    const int standard = GetMenuItemCount(GetSystemMenu(MainWindow, FALSE));
    BuildSystemMenu();
    ExpectMarks(0, 0, 0);
    ASSERT_EQ(SystemMenu, GetSystemMenu(MainWindow, FALSE));
    const int count = GetMenuItemCount(SystemMenu);
    ASSERT_EQ(count, standard + 7);
    const UINT first = static_cast<UINT>(standard);
    EXPECT_NE(GetMenuItemID(SystemMenu, 0), CMD_DOODLE); // the standard entries stay first
    EXPECT_EQ(GetMenuState(SystemMenu, first, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(SystemMenu, first + 1), CMD_DOODLE);
    EXPECT_EQ(ItemText(SystemMenu, first + 1), L"落書きOn");
    EXPECT_EQ(ItemText(SystemMenu, first + 2), L"ペンの太さ");
    EXPECT_EQ(ItemText(SystemMenu, first + 3), L"消しゴムの大きさ");
    EXPECT_EQ(GetMenuItemID(SystemMenu, first + 4), CMD_SAVE_DOODLE);
    EXPECT_EQ(ItemText(SystemMenu, first + 4), L"落書きを保存");
    EXPECT_EQ(
        GetMenuState(SystemMenu, first + 5, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(SystemMenu, first + 6), CMD_ABOUT);
    EXPECT_EQ(ItemText(SystemMenu, first + 6), L"Korvelについて");

    struct Submenu {
        UINT position;
        UINT base;
        std::vector<std::wstring> texts;
    };
    const Submenu submenus[] = {{first + 2, CMD_PEN_SIZE_BASE, {L"細い", L"普通", L"太い"}},
        {first + 3, CMD_ERASER_SIZE_BASE, {L"小さい", L"普通", L"大きい"}}};
    for (const Submenu& s : submenus) {
        HMENU sub = GetSubMenu(SystemMenu, static_cast<int>(s.position));
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(GetMenuItemCount(sub), 3);
        for (UINT i = 0; i < 3; ++i) {
            EXPECT_EQ(GetMenuItemID(sub, static_cast<int>(i)), s.base + i);
            EXPECT_EQ(ItemText(sub, i), s.texts[i]);
        }
    }
}

struct Step {
    WPARAM command;
    int32_t doodle, pen, eraser; // the state afterwards
};

TEST_F(SystemMenuTest, CommandsMoveTheStateAndItsCheckMarksTogether)
{
    constexpr Step steps[] = {
        {10, 1, 0, 0}, // doodle on
        {10, 0, 0, 0}, // and off again
        {21, 0, 1, 0},
        {21, 0, 1, 0}, // the checked item again: stays checked
        {22, 0, 2, 0},
        {20, 0, 0, 0},
        {32, 0, 0, 2},
        {31, 0, 0, 1},
        {10, 1, 0, 1},
        {22, 1, 2, 1},
        {30, 1, 2, 0},
        // No item has these ids: nothing changes.
        {12, 1, 2, 0},
        {15, 1, 2, 0},
        {19, 1, 2, 0},
        {23, 1, 2, 0},
        {25, 1, 2, 0},
        {29, 1, 2, 0},
        {33, 1, 2, 0},
        {10, 0, 2, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "command " << s.command);
        const LRESULT result = SysCommand(s.command);
        // Ours return 0; the rest return what the default procedure says.
        EXPECT_EQ(result, DefWindowProcA(MainWindow, WM_SYSCOMMAND, s.command, 0));
        ExpectMarks(s.doodle, s.pen, s.eraser);
    }
}

TEST_F(SystemMenuTest, SizeChoicesAlsoArriveAsMenuCommands)
{
    // Under Wine a choice in a submenu of the system menu comes as WM_COMMAND.
    struct Command {
        WPARAM wParam;
        LPARAM lParam;
        int32_t pen, eraser;
    };
    constexpr Command commands[] = {
        {21, 0, 1, 0},
        {32, 0, 1, 2},
        {MAKEWPARAM(20, 1), 0, 1, 2}, // an accelerator's, not the menu's
        {MAKEWPARAM(30, BN_CLICKED), 0x1234, 1, 2}, // a control's
        {10, 0, 1, 2}, // doodle and about come only as WM_SYSCOMMAND
        {CMD_ABOUT, 0, 1, 2},
        {22, 0, 2, 2},
        {30, 0, 2, 0},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(testing::Message() << "WM_COMMAND " << c.wParam << ", " << c.lParam);
        EXPECT_EQ(SendMessageW(MainWindow, WM_COMMAND, c.wParam, c.lParam), 0);
        ExpectMarks(0, c.pen, c.eraser);
    }
}

TEST_F(SystemMenuTest, StandardCommandsGoToTheDefaultProcedure)
{
    // A window of its own: minimizing and restoring are the default
    // procedure's work, done for the handler's window.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 120, 80,
        nullptr, nullptr, AppInstance, nullptr);
    ASSERT_NE(other, nullptr);
    OnSysCommand(other, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(other));
    OnSysCommand(other, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(other));
    DestroyWindow(other);
    ExpectMarks(0, 0, 0);
}

HWND AboutOwner = nullptr;
bool AboutSeen = false;
bool AboutForced = false;
int AboutTicks = 0;

void CALLBACK ClickAboutOk(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = ThisThreadsAboutBox();
    if (dialog == nullptr)
        return;
    if (!AboutSeen) {
        AboutSeen = true;
        AboutOwner = GetWindow(dialog, GW_OWNER);
        SendMessageW(GetDlgItem(dialog, 1), BM_CLICK, 0, 0);
    } else if (++AboutTicks > 100) {
        AboutForced = true; // the click did not close it: end the test's wait
        EndDialog(dialog, 0);
    }
}

TEST_F(SystemMenuTest, AboutOpensTheModalBoxOwnedByTheWindow)
{
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, ClickAboutOk);
    EXPECT_EQ(SysCommand(CMD_ABOUT), 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(AboutSeen);
    EXPECT_FALSE(AboutForced);
    EXPECT_EQ(AboutOwner, MainWindow);
    EXPECT_EQ(ThisThreadsAboutBox(), nullptr);
    ExpectMarks(0, 0, 0);
}

} // namespace
