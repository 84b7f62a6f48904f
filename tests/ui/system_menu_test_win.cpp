// The system menu as the window really holds it: the items and their texts,
// and each command sent as WM_SYSCOMMAND through the real window procedure,
// read back from the menu's check marks.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "host/display_scale_win.h"
#include "host/window_win.h"
#include "sim/world.h"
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
    ASSERT_EQ(count, standard + 12);
    const UINT first = static_cast<UINT>(standard);
    EXPECT_NE(GetMenuItemID(SystemMenu, 0), CMD_DOODLE); // the standard entries stay first
    EXPECT_EQ(GetMenuState(SystemMenu, first, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(SystemMenu, first + 1), CMD_DOODLE);
    EXPECT_EQ(ItemText(SystemMenu, first + 1), L"落書きOn");
    EXPECT_EQ(ItemText(SystemMenu, first + 2), L"ペンの太さ");
    EXPECT_EQ(ItemText(SystemMenu, first + 3), L"消しゴムの大きさ");
    struct Item {
        UINT id;
        const wchar_t* text;
    };
    const Item items[] = {{CMD_SAVE_DOODLE, L"落書きを保存"}, {CMD_UNDO, L"元に戻す\tCtrl+Z"},
        {CMD_PAUSE, L"一時停止\tSpace"}, {CMD_FRESH_HOURGLASS, L"砂時計を最初から"},
        {CMD_ALWAYS_ON_TOP, L"最前面に表示"}};
    for (UINT i = 0; i < 5; ++i) {
        EXPECT_EQ(GetMenuItemID(SystemMenu, static_cast<int>(first + 4 + i)), items[i].id);
        EXPECT_EQ(ItemText(SystemMenu, first + 4 + i), items[i].text);
    }
    // Nothing drawn yet: nothing to undo.
    EXPECT_NE(GetMenuState(SystemMenu, CMD_UNDO, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(ItemText(SystemMenu, first + 9), L"表示の大きさ");
    EXPECT_EQ(
        GetMenuState(SystemMenu, first + 10, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(SystemMenu, first + 11), CMD_ABOUT);
    EXPECT_EQ(ItemText(SystemMenu, first + 11), L"Korvelについて");

    struct Submenu {
        UINT position;
        UINT base;
        std::vector<std::wstring> texts;
    };
    const Submenu submenus[] = {{first + 2, CMD_PEN_SIZE_BASE, {L"細い", L"普通", L"太い"}},
        {first + 3, CMD_ERASER_SIZE_BASE, {L"小さい", L"普通", L"大きい"}},
        {first + 9, CMD_VIEW_FACTOR_1, {L"1倍", L"2倍", L"3倍"}}};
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

bool Grayed(UINT id)
{
    return (GetMenuState(SystemMenu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Space and Ctrl+Z act through a handler of WM_CHAR, and the key queue
// still gets every character; a held space bar does not pause and go on by
// turns, and the key press itself queues nothing.
TEST_F(SystemMenuTest, SpacePausesAndCtrlZUndoesAndEveryKeyIsStillQueued)
{
    ClearKeys();
    GdiFlush();
    std::fill(Surface, Surface + SURFACE_CELLS, CELL_EMPTY);
    constexpr LPARAM PRESS = 1;
    constexpr LPARAM HELD = PRESS | (LPARAM{1} << 30);
    EXPECT_EQ(Paused, 0);
    SendMessageW(MainWindow, WM_KEYDOWN, VK_SPACE, PRESS);
    SendMessageW(MainWindow, WM_CHAR, ' ', PRESS);
    EXPECT_EQ(Paused, 1);
    EXPECT_TRUE(Checked(CMD_PAUSE));
    SendMessageW(MainWindow, WM_CHAR, ' ', HELD);
    EXPECT_EQ(Paused, 1);

    SysCommand(CMD_DOODLE);
    SendMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(30, 300));
    SendMessageW(MainWindow, WM_MOUSEMOVE, MK_LBUTTON, MouseAt(90, 300));
    SendMessageW(MainWindow, WM_LBUTTONUP, 0, MouseAt(90, 300));
    GdiFlush();
    ASSERT_EQ(Surface[CellIndex(50, 300)], CELL_WALL) << "the pen draws while paused";
    SendMessageW(MainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(SystemMenu), 0);
    EXPECT_FALSE(Grayed(CMD_UNDO));
    SendMessageW(MainWindow, WM_CHAR, KEY_UNDO, PRESS);
    GdiFlush();
    EXPECT_NE(Surface[CellIndex(50, 300)], CELL_WALL);
    SendMessageW(MainWindow, WM_INITMENU, reinterpret_cast<WPARAM>(SystemMenu), 0);
    EXPECT_TRUE(Grayed(CMD_UNDO));

    SendMessageW(MainWindow, WM_CHAR, ' ', PRESS);
    EXPECT_EQ(Paused, 0);
    EXPECT_FALSE(Checked(CMD_PAUSE));
    for (const int key : {0x20, 0x20, 0x1A, 0x20})
        EXPECT_EQ(GetKey(), key);
    EXPECT_EQ(KeyAvailable(), 0);
}

// On top: checked while on, and the window's own style says so. The view
// factors: the chosen one checked, the ones whose window does not fit the
// screen's work area (1024 rows under the tests' display) grayed; a factor
// asked for all the same is cut to the largest that fits.
TEST_F(SystemMenuTest, OnTopAndTheViewFactorsFollowTheirChoicesAndTheScreen)
{
    SysCommand(CMD_ALWAYS_ON_TOP);
    EXPECT_TRUE(Checked(CMD_ALWAYS_ON_TOP));
    EXPECT_NE(GetWindowLongPtrW(MainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SysCommand(CMD_ALWAYS_ON_TOP);
    EXPECT_FALSE(Checked(CMD_ALWAYS_ON_TOP));
    EXPECT_EQ(GetWindowLongPtrW(MainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_LT(work.bottom - work.top, SURFACE_HEIGHT * 3) << "a display on which 3 fits";
    struct Choice {
        WPARAM id;
        int32_t scale;
    };
    constexpr Choice choices[] = {
        {CMD_VIEW_FACTOR_1 + 1, 2}, {CMD_VIEW_FACTOR_1 + 2, 2}, {CMD_VIEW_FACTOR_1, 1}};
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.id);
        // As Wine sends a choice in a submenu of the system menu.
        SendMessageW(MainWindow, WM_COMMAND, c.id, 0);
        EXPECT_EQ(DisplayScale, c.scale);
        RECT client = {};
        GetClientRect(MainWindow, &client);
        EXPECT_EQ(client.right, SURFACE_WIDTH * c.scale);
        EXPECT_EQ(client.bottom, SURFACE_HEIGHT * c.scale);
        RECT outer = {};
        GetWindowRect(MainWindow, &outer);
        EXPECT_GE(outer.top, work.top);
        EXPECT_LE(outer.bottom, work.bottom);
        for (int32_t factor = 1; factor <= VIEW_FACTORS; ++factor) {
            const UINT id = CMD_VIEW_FACTOR_1 + static_cast<UINT>(factor - 1);
            EXPECT_EQ(Checked(id), factor == c.scale) << factor;
            EXPECT_EQ(Grayed(id), factor == 3) << factor;
        }
    }
    ViewFactorChoice = 0;
}

} // namespace
