// Where the about box opens on desktops that the test display lacks: a small
// screen, a taskbar at the top, a monitor left of the primary, a work area
// smaller than the box. This program links a monitor lookup of its own in
// place of the program's; the real box is made from the module's template
// by the real dialog procedure, owned by a real window.
#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

#include "ui/about_box_win.h"
#include "ui/monitors_win.h"

namespace {

MonitorArea TheMonitor;

} // namespace

// The one monitor of the test's desktop, whatever the area.
bool FindMonitor(const RECT&, bool, MonitorArea& found)
{
    found = TheMonitor;
    return true;
}

namespace {

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(AboutBoxPlace, LiesWithinTheWorkAreaWithItsCaptionFirst)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KORVEL_ABOUT_PLACE_TEST";
    RegisterClassW(&windowClass);
    HWND owner = CreateWindowExW(0, windowClass.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 336, 402,
        nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(owner, nullptr);

    struct Case {
        const char* name;
        MonitorArea monitor;
        POINT owner; // where the owner's top-left corner is: the box opens below it
    };
    const Case cases[] = {
        {"a small screen, the owner at its bottom right", {{0, 0, 800, 600}, {0, 0, 800, 560}}, {700, 500}},
        {"a taskbar at the top, the owner above it", {{0, 0, 1280, 1024}, {0, 40, 1280, 1024}}, {100, -300}},
        {"a monitor left of the primary", {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}, {-200, 900}},
        {"a monitor above the primary", {{0, -768, 1024, 0}, {0, -768, 1024, 0}}, {900, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheMonitor = c.monitor;
        SetWindowPos(owner, nullptr, c.owner.x, c.owner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        HWND box = CreateDialogParamW(GetModuleHandleW(nullptr), L"DIALOG_1", owner, AboutDlgProc, 0);
        ASSERT_NE(box, nullptr);
        RECT at = {};
        GetWindowRect(box, &at);
        DestroyWindow(box);
        const RECT& work = c.monitor.work;
        EXPECT_GE(at.left, work.left);
        EXPECT_GE(at.top, work.top);
        EXPECT_LE(at.right, work.right);
        EXPECT_LE(at.bottom, work.bottom);
    }

    // Larger than the work area even at 100 %: its top-left corner, and the
    // caption with it, at the work area's.
    TheMonitor = {{0, 0, 1280, 1024}, {30, 20, 330, 120}};
    SetWindowPos(owner, nullptr, 600, 700, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND box = CreateDialogParamW(GetModuleHandleW(nullptr), L"DIALOG_1", owner, AboutDlgProc, 0);
    ASSERT_NE(box, nullptr);
    RECT at = {};
    GetWindowRect(box, &at);
    DestroyWindow(box);
    EXPECT_GT(at.right - at.left, 300);
    EXPECT_EQ(at.left, 30);
    EXPECT_EQ(at.top, 20);
    DestroyWindow(owner);
}

} // namespace
