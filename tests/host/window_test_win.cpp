// The window procedure driven with real messages to the program's real
// window: the handler chain, the built-in table, paint, and the input queues
// read through the real pumps.
#include <array>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "app/app.h"
#include "host/display_scale.h"
#include "host/display_scale_win.h"
#include "host/frame.h"
#include "host/startup_win.h"
#include "host/window_win.h"
#include "sim/world.h"
#include "support/korvel_window_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

bool HiddenAtCreation = false;
bool NullPenAndBrushAtStart = false;

// Handlers that count their calls and return what the test asks of them.
struct HandlerRecord {
    int calls;
    LRESULT result;
};
std::array<HandlerRecord, 3> Records = {};

template <int Id> LRESULT Handler(HWND, UINT, WPARAM, LPARAM)
{
    ++Records[Id].calls;
    return Records[Id].result;
}

class Window : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenKorvelWindow();
        HiddenAtCreation = !IsWindowVisible(MainWindow);
        NullPenAndBrushAtStart = true;
        for (const HDC dc : {WindowDC, SurfaceDC}) {
            NullPenAndBrushAtStart &= GetCurrentObject(dc, OBJ_PEN) == GetStockObject(NULL_PEN);
            NullPenAndBrushAtStart &= GetCurrentObject(dc, OBJ_BRUSH) == GetStockObject(NULL_BRUSH);
        }
    }
    void SetUp() override
    {
        savedChain = HandlerChain;
        Records = {{{0, 0}, {0, 0}, {0, 0}}};
        PumpMessages();
        ClearKeys();
        ClearClicks();
    }
    // Registrations cannot be undone; the test forgets them instead.
    void TearDown() override { HandlerChain = savedChain; }

    HandlerNode* savedChain = nullptr;
};

TEST_F(Window, ClassAndWindowAsStartUpMakesThem)
{
    EXPECT_TRUE(HiddenAtCreation);
    EXPECT_TRUE(NullPenAndBrushAtStart);
    EXPECT_EQ(GetClassLongA(MainWindow, GCL_STYLE), 0x2023u);
    EXPECT_EQ(GetClassLongPtrA(MainWindow, GCLP_WNDPROC), reinterpret_cast<LONG_PTR>(WndProc));
    EXPECT_EQ(GetClassLongPtrA(MainWindow, GCLP_HCURSOR),
        reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
    char name[16] = {};
    GetClassNameA(MainWindow, name, sizeof name);
    EXPECT_STREQ(name, "KORVEL");
    GetWindowTextA(MainWindow, name, sizeof name);
    EXPECT_STREQ(name, "Korvel");
    // Caption, system menu and minimize box; no sizing border, no maximize box.
    const DWORD style = static_cast<DWORD>(GetWindowLongA(MainWindow, GWL_STYLE));
    EXPECT_EQ(style & 0x00CF0000u, 0x00CA0000u);
    RECT client = {};
    GetClientRect(MainWindow, &client);
    EXPECT_EQ(client.right - client.left, 336);
    EXPECT_EQ(client.bottom - client.top, 402);
    EXPECT_EQ(ClearBottom, 406);
    EXPECT_EQ(WindowDC, GetDC(MainWindow)); // its own DC, the same every time
}

enum Registration { NONE, FIRST, BOTH };
struct ChainCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    Registration registration; // for the message: none, handler 0, or 0 then 1
    LRESULT expected;
    int calls0;
    int calls1;
};

TEST_F(Window, HandlerChainAndTheBuiltInResults)
{
    // WM_GETTEXTLENGTH is not in the table: DefWindowProcA answers 6 for
    // "Korvel" unless a handler decides.
    const ChainCase cases[] = {
        {"no handler: the default procedure", WM_GETTEXTLENGTH, 0, NONE, 6, 0, 0},
        {"a handler's result replaces the default", WM_GETTEXTLENGTH, 0, FIRST, 99, 1, 0},
        {"the newer registration hides the older", WM_GETTEXTLENGTH, 0, BOTH, 55, 0, 1},
        {"close: the handler alone decides", WM_CLOSE, 0, FIRST, 99, 1, 0},
        {"a listed message returns the table's 0", WM_SETFOCUS, 0, FIRST, 0, 1, 0},
        {"and so does the lost focus", WM_KILLFOCUS, 0, FIRST, 0, 1, 0},
        {"left press: handler runs, result dropped", WM_LBUTTONDOWN, 0, FIRST, 0, 1, 0},
        {"key press: handler runs, result dropped", WM_KEYDOWN, VK_F5, BOTH, 0, 0, 1},
    };
    for (const ChainCase& c : cases) {
        HandlerChain = savedChain;
        Records = {{{0, 99}, {0, 55}, {0, 77}}};
        // A handler for another message is never called.
        AddMessageHandler(WM_APP + 7, Handler<2>);
        if (c.registration != NONE)
            AddMessageHandler(c.message, Handler<0>);
        if (c.registration == BOTH)
            AddMessageHandler(c.message, Handler<1>);
        EXPECT_EQ(SendMessageA(MainWindow, c.message, c.wParam, 0), c.expected) << c.name;
        EXPECT_EQ(Records[0].calls, c.calls0) << c.name;
        EXPECT_EQ(Records[1].calls, c.calls1) << c.name;
        EXPECT_EQ(Records[2].calls, 0) << c.name;
    }
    // The close handler kept the window: the default would have destroyed it.
    EXPECT_TRUE(IsWindow(MainWindow));
    // The left press was still queued after its handler ran.
    EXPECT_EQ(ClickAvailable(), 1);
}

struct KeyCase {
    UINT message;
    WPARAM wParam;
    int expected; // the byte queued, -1 for none
};

TEST_F(Window, KeyTableAndCharacters)
{
    constexpr KeyCase cases[] = {
        {WM_KEYDOWN, VK_RIGHT, 28},
        {WM_KEYDOWN, VK_LEFT, 29},
        {WM_KEYDOWN, VK_UP, 30},
        {WM_KEYDOWN, VK_DOWN, 31},
        {WM_KEYDOWN, VK_DELETE, 17},
        {WM_KEYDOWN, VK_F1, -1},
        {WM_KEYDOWN, 'A', -1},
        {WM_KEYDOWN, VK_RETURN, -1},
        {WM_CHAR, 'a', 'a'},
        {WM_CHAR, 0x1B, 27},
        {WM_CHAR, 0x00, 0},
        {WM_CHAR, 0x3042, 0x42},
        {WM_CHAR, 0xE9, 0xE9},
        {WM_KEYUP, VK_RIGHT, -1},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(SendMessageA(MainWindow, c.message, c.wParam, 0), 0);
        if (c.expected < 0) {
            EXPECT_EQ(KeyAvailable(), 0) << c.message << " " << c.wParam;
            continue;
        }
        ASSERT_EQ(KeyAvailable(), 1) << c.message << " " << c.wParam;
        EXPECT_EQ(WaitKey(), c.expected);
        EXPECT_EQ(KeyAvailable(), 0);
    }
    EXPECT_EQ(GetKey(), 0); // empty: 0, like a queued 0
}

TEST_F(Window, TypedKeysArriveAsTheirCharactersThroughThePump)
{
    struct Typed {
        WPARAM key;
        int expected;
    };
    constexpr Typed typed[] = {{VK_BACK, 8}, {VK_RETURN, 13}, {VK_ESCAPE, 27}, {'A', 'a'}, {VK_LEFT, 29}};
    for (const Typed& t : typed) {
        const UINT scan = MapVirtualKeyA(static_cast<UINT>(t.key), MAPVK_VK_TO_VSC);
        PostMessageA(MainWindow, WM_KEYDOWN, t.key, static_cast<LPARAM>(1 | (scan << 16)));
        EXPECT_EQ(GetKey(), t.expected) << t.key;
        EXPECT_EQ(KeyAvailable(), 0) << t.key;
    }
}

TEST_F(Window, KeyQueueHolds255)
{
    for (int i = 0; i < 300; ++i)
        SendMessageA(MainWindow, WM_CHAR, static_cast<WPARAM>('0' + i % 10), 0);
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(GetKey(), '0' + i % 10) << i;
    EXPECT_EQ(KeyAvailable(), 0);
}

TEST_F(Window, EachClearEmptiesItsOwnQueue)
{
    for (const char c : {'a', 'b', 'c'})
        SendMessageA(MainWindow, WM_CHAR, static_cast<WPARAM>(c), 0);
    SendMessageA(MainWindow, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
    ClearKeys();
    EXPECT_EQ(KeyAvailable(), 0);
    EXPECT_EQ(ClickAvailable(), 1);
    SendMessageA(MainWindow, WM_CHAR, 'd', 0);
    ClearClicks();
    EXPECT_EQ(ClickAvailable(), 0);
    EXPECT_EQ(GetKey(), 'd');
}

TEST_F(Window, PressesQueuedWithSignedPositions)
{
    SendMessageA(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 10));
    SendMessageA(MainWindow, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageA(MainWindow, WM_MBUTTONDOWN, 0, MAKELPARAM(5, 5));
    SendMessageA(MainWindow, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(335, -20));
    PostMessageA(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 401));
    EXPECT_EQ(ClickAvailable(), 1);
    constexpr std::array<MouseState, 3> expected = {{{-3, 10, 1}, {335, -20, 2}, {100, 401, 1}}};
    for (const MouseState& e : expected) {
        // The last one is only posted: WaitClick pumps it in.
        const MouseState s = WaitClick();
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
        EXPECT_EQ(s.buttons, e.buttons);
    }
    EXPECT_EQ(ClickAvailable(), 0);

    for (int i = 0; i < 300; ++i)
        SendMessageA(MainWindow, WM_RBUTTONDOWN, 0, MAKELPARAM(i, 0));
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(WaitClick().x, i);
    EXPECT_EQ(ClickAvailable(), 0);
}

TEST_F(Window, WaitKeyAndWaitClickReturnInputThatArrivesWhileTheyWait)
{
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessageA(MainWindow, WM_CHAR, 'k', 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessageA(MainWindow, WM_RBUTTONDOWN, 0, MAKELPARAM(7, 8));
    });
    EXPECT_EQ(WaitKey(), 'k');
    const MouseState s = WaitClick();
    typist.join();
    EXPECT_EQ(s.x, 7);
    EXPECT_EQ(s.y, 8);
    EXPECT_EQ(s.buttons, 2);
}

TEST_F(Window, DestroyPostsQuitWithCodeZero)
{
    // Sent, not destroyed: only the built-in handling runs.
    EXPECT_EQ(SendMessageA(MainWindow, WM_DESTROY, 0, 0), 0);
    MSG quit = {};
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
    EXPECT_TRUE(IsWindow(MainWindow));
}

// Shown, so that a repaint that a realization asks for shows as an update
// region; under Wine's true-colour display a realization remaps nothing, so
// no palette message may leave one. Once shown it stays so until the last
// test: showing a window takes the display a while.
void ShowWindowPainted()
{
    if (PaletteEntryCount == 0)
        BuildPalette();
    if (!IsWindowVisible(MainWindow))
        ShowWindow(MainWindow, SW_SHOWNOACTIVATE);
    UpdateWindow(MainWindow);
    PumpMessages();
}

bool RepaintPending()
{
    return GetUpdateRect(MainWindow, nullptr, FALSE) != 0;
}

TEST_F(Window, PaletteMessagesRealizeTheApplicationsPaletteButNotForTheWindowsOwnChange)
{
    if (PaletteEntryCount == 0) {
        EXPECT_EQ(SendMessageA(MainWindow, WM_PALETTEISCHANGING, 0, 0), 0);
        EXPECT_EQ(PaletteChangePending, 0) << "no palette yet: nothing to note";
    }
    ShowWindowPainted();
    const HGDIOBJ stock = GetStockObject(DEFAULT_PALETTE);
    struct Case {
        const char* name;
        UINT message;
        HWND changer;
        bool realizes; // selects the application's palette into WindowDC
    };
    const Case cases[] = {
        {"the window's own change", WM_PALETTECHANGED, MainWindow, false},
        {"another window's change", WM_PALETTECHANGED, GetDesktopWindow(), true},
        {"the query for a new palette", WM_QUERYNEWPALETTE, nullptr, true},
    };
    for (const Case& c : cases) {
        SelectPalette(WindowDC, static_cast<HPALETTE>(stock), FALSE);
        ValidateRect(MainWindow, nullptr);
        EXPECT_EQ(SendMessageA(MainWindow, c.message, reinterpret_cast<WPARAM>(c.changer), 0), 0) << c.name;
        EXPECT_EQ(GetCurrentObject(WindowDC, OBJ_PAL), c.realizes ? AppPalette : stock) << c.name;
        EXPECT_FALSE(RepaintPending()) << c.name;
    }

    // A change under way is only noted, and realized by the next pump once
    // it has handled every pending message.
    EXPECT_EQ(SendMessageA(MainWindow, WM_PALETTEISCHANGING, 0, 0), 0);
    EXPECT_EQ(PaletteChangePending, 1);
    EXPECT_EQ(SendMessageA(MainWindow, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(MainWindow), 0), 0);
    EXPECT_EQ(PaletteChangePending, 1);
    PumpMessages();
    EXPECT_EQ(PaletteChangePending, 0);
    EXPECT_FALSE(RepaintPending());
}

TEST_F(Window, SizeMessagesSetTheClientSizeFromBothHalves)
{
    struct Case {
        LPARAM lParam;
        int width;
        int height;
    };
    constexpr Case cases[] = {
        {MAKELPARAM(336, 402), 336, 402}, {MAKELPARAM(200, 100), 200, 100}, {MAKELPARAM(0, 0), 0, 0},
        {MAKELPARAM(0x8000, 0xFFFF), 32768, 65535}, // each half zero-extended
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageA(MainWindow, WM_SIZE, SIZE_RESTORED, c.lParam), 0);
        EXPECT_EQ(ClientWidth, c.width) << std::hex << c.lParam;
        EXPECT_EQ(ClientHeight, c.height) << std::hex << c.lParam;
    }
    ClientWidth = ClientHeight = 0;
}

COLORREF WindowPixel(int x, int y)
{
    GdiFlush();
    return GetPixel(WindowDC, x, y) & 0xFFFFFF;
}

TEST_F(Window, PaintCopiesTheSurfaceOnceTheSizeIsKnown)
{
    ShowWindowPainted();

    GdiFlush();
    std::memset(Surface, CELL_WALL, SURFACE_CELLS);
    Surface[CellIndex(335, 401)] = CELL_GRAIN_DARK;
    Surface[CellIndex(0, 0)] = CELL_GRAIN;

    // Before any size message nothing is copied: the erased white stays.
    ClientWidth = 0;
    RedrawWindow(MainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(WindowPixel(100, 100), RGB(255, 255, 255));

    // The reported width, but every row whatever the reported height; the
    // palette that WindowDC held is back afterwards, and nothing is left to
    // repaint.
    ClientWidth = 336;
    ClientHeight = 100;
    const HGDIOBJ stock = GetStockObject(DEFAULT_PALETTE);
    SelectPalette(WindowDC, static_cast<HPALETTE>(stock), FALSE);
    RedrawWindow(MainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(WindowPixel(100, 100), RGB(0, 255, 0));
    EXPECT_EQ(WindowPixel(0, 0), RGB(0, 255, 255));
    EXPECT_EQ(WindowPixel(335, 401), RGB(0, 160, 255));
    EXPECT_EQ(GetCurrentObject(WindowDC, OBJ_PAL), stock);
    EXPECT_FALSE(RepaintPending());
    SelectPalette(WindowDC, AppPalette, FALSE);
}

TEST_F(Window, TheWhitePaintCoversEveryCell)
{
    // White lands as the index of the colour table's white entry: give the
    // table one, and every other entry black.
    GdiFlush();
    std::array<RGBQUAD, 256> saved = {};
    GetDIBColorTable(SurfaceDC, 0, 256, saved.data());
    std::array<RGBQUAD, 256> blackButSeven = {};
    blackButSeven[7] = {255, 255, 255, 0};
    SetDIBColorTable(SurfaceDC, 0, 256, blackButSeven.data());
    std::memset(Surface, 3, SURFACE_CELLS);
    PaintSurfaceWhite();
    GdiFlush();
    int unpainted = 0;
    for (int i = 0; i < SURFACE_CELLS; ++i)
        unpainted += Surface[i] != 7;
    EXPECT_EQ(unpainted, 0);
    SetDIBColorTable(SurfaceDC, 0, 256, saved.data());
}

// Presses a mouse button through the system's input, as a user does.
void MouseInput(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

// Puts the pointer on client point p and returns PollMouse once it reports
// the pointer there and still does a moment later, or after a second. Wine
// moves the pointer through the display server, and on a busy machine takes
// in the new place late, or an older one after it: the move is made again
// until it holds.
MouseState PointAt(POINT p)
{
    POINT origin = {0, 0};
    ClientToScreen(MainWindow, &origin);
    MouseState s = {};
    for (int i = 0; i < 50; ++i) {
        SetCursorPos(origin.x + p.x, origin.y + p.y);
        Sleep(10);
        s = PollMouse();
        if (s.x != p.x || s.y != p.y)
            continue;
        Sleep(10);
        s = PollMouse();
        if (s.x == p.x && s.y == p.y)
            break;
    }
    return s;
}

// PollMouse once the system has taken the input in, or after a second.
MouseState PollMouseFor(int32_t buttons)
{
    MouseState s = PollMouse();
    for (int i = 0; i < 100 && s.buttons != buttons; ++i) {
        Sleep(10);
        s = PollMouse();
    }
    return s;
}

TEST_F(Window, PollMouseInClientCoordinatesWithTheButtonsHeldNow)
{
    SetWindowPos(MainWindow, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const POINT p : {POINT{10, 20}, POINT{-5, -7}, POINT{400, 30}}) {
        const MouseState s = PointAt(p);
        EXPECT_EQ(s.x, p.x);
        EXPECT_EQ(s.y, p.y);
        EXPECT_EQ(s.buttons, 0);
    }

    // The presses land on this window, on top where no other test program's
    // window lies.
    SetWindowPos(MainWindow, HWND_TOP, 700, 500, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    PointAt({100, 100});
    struct Press {
        DWORD flags;
        int32_t buttons; // held afterwards
    };
    constexpr Press presses[] = {
        {MOUSEEVENTF_LEFTDOWN, 1},
        {MOUSEEVENTF_RIGHTDOWN, 3},
        {MOUSEEVENTF_LEFTUP, 2},
        {MOUSEEVENTF_RIGHTUP, 0},
    };
    for (const Press& p : presses) {
        MouseInput(p.flags);
        const MouseState s = PollMouseFor(p.buttons);
        EXPECT_EQ(s.buttons, p.buttons) << "after input " << p.flags;
        EXPECT_EQ(s.x, 100);
        EXPECT_EQ(s.y, 100);
    }
}

// At two pixels a cell the queued presses and the poll name cells, not
// pixels, on either side of the window's edge.
TEST_F(Window, AtTwiceTheScalePressesAndThePollAreInCells)
{
    DisplayScale = 2;
    ClearClicks();
    SendMessageA(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(201, -3));
    SendMessageA(MainWindow, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(671, 803));
    constexpr std::array<MouseState, 2> expected = {{{100, -2, 1}, {335, 401, 2}}};
    for (const MouseState& e : expected) {
        const MouseState s = WaitClick();
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
        EXPECT_EQ(s.buttons, e.buttons);
    }
    SetWindowPos(MainWindow, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    POINT origin = {0, 0};
    ClientToScreen(MainWindow, &origin);
    MouseState s = {};
    for (int i = 0; i < 50 && !(s.x == 10 && s.y == -3); ++i) {
        SetCursorPos(origin.x + 21, origin.y - 5);
        Sleep(10);
        s = PollMouse();
    }
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, -3);
    DisplayScale = 1;
}

// A move to a monitor of three times the scale, on a screen (the tests'
// 1280 x 1024) whose work area the window at 3 does not fit: the window
// takes the largest factor that fits, 2, at the place suggested.
TEST_F(Window, AScaleChangeTakesTheLargestFactorThatFitsTheWorkArea)
{
    RECT suggested = {30, 20, 1100, 1300};
    SendMessageA(MainWindow, WM_DPICHANGED, MAKEWPARAM(288, 288), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(DisplayScale, 2);
    RECT client = {}, outer = {};
    GetClientRect(MainWindow, &client);
    GetWindowRect(MainWindow, &outer);
    EXPECT_EQ(client.right, SURFACE_WIDTH * 2);
    EXPECT_EQ(client.bottom, SURFACE_HEIGHT * 2);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    RECT back = {0, 0, 0, 0};
    SendMessageA(MainWindow, WM_DPICHANGED, MAKEWPARAM(BASE_DPI, BASE_DPI), reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(DisplayScale, 1);
}

} // namespace
