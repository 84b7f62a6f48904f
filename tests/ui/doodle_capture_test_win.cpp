// A drag that loses the mouse capture ends, through the real window procedure
// with the handlers as start-up registers them, and real capture changes:
// another window takes the capture, it is released behind the drag's back,
// the window is told to cancel its modes, or it is disabled as the about box
// disables its owner. The button's release then goes elsewhere, and a move
// afterwards must not draw wall from the stale point.
#include <cstring>
#include <gtest/gtest.h>

#include "sim/world.h"
#include "surface/surface_win.h"
#include "ui/doodle_win.h"
#include "ui/system_menu_win.h"
#include "ui/ui_host_win.h"

namespace {

constexpr uint8_t BACKGROUND = CELL_GRAIN;

// Another window of the thread, to take the capture.
HWND Other = nullptr;

int CellsDrawn()
{
    GdiFlush();
    int drawn = 0;
    for (int i = 0; i < SURFACE_CELLS; ++i)
        drawn += Surface[i] != BACKGROUND;
    return drawn;
}

void ClearSurface()
{
    GdiFlush();
    std::memset(Surface, BACKGROUND, SURFACE_CELLS);
}

class Capture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenUiHost();
        if (DoodleEnabled == 0)
            SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_DOODLE, 0);
        Other = CreateWindowExA(
            0, "STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, AppInstance, nullptr);
    }
    void TearDown() override
    {
        EnableWindow(MainWindow, TRUE);
        SendMessageW(MainWindow, WM_LBUTTONUP, 0, MouseAt(0, 0));
        SendMessageW(MainWindow, WM_RBUTTONUP, 0, MouseAt(0, 0));
        ReleaseCapture();
    }
};

TEST_F(Capture, LosingItEndsTheDragAndLaterMovesDrawNothing)
{
    struct Case {
        const char* name;
        bool pen;
        void (*loseCapture)();
    };
    const Case cases[] = {
        {"another window takes it", true, [] { SetCapture(Other); }},
        {"it is released", true, [] { ReleaseCapture(); }},
        {"cancel mode", true, [] { SendMessageW(MainWindow, WM_CANCELMODE, 0, 0); }},
        {"the window is disabled", true, [] { EnableWindow(MainWindow, FALSE); }},
        {"another window takes it from the eraser", false, [] { SetCapture(Other); }},
    };
    for (const Case& c : cases) {
        ClearSurface();
        SendMessageW(MainWindow, c.pen ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, 0, MouseAt(20, 30));
        ASSERT_EQ(GetCapture(), MainWindow) << c.name;
        c.loseCapture();
        EXPECT_NE(GetCapture(), MainWindow) << c.name;
        EXPECT_EQ(DragMode, DRAG_NONE) << c.name;
        SendMessageW(MainWindow, WM_MOUSEMOVE, 0, MouseAt(200, 250));
        EXPECT_EQ(CellsDrawn(), 0) << c.name;
        EnableWindow(MainWindow, TRUE);
        ReleaseCapture();

        // The next press starts a drag as usual, from its own point.
        SendMessageW(MainWindow, c.pen ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, 0, MouseAt(100, 100));
        SendMessageW(MainWindow, WM_MOUSEMOVE, 0, MouseAt(110, 100));
        EXPECT_GT(CellsDrawn(), 0) << c.name;
        SendMessageW(MainWindow, c.pen ? WM_LBUTTONUP : WM_RBUTTONUP, 0, MouseAt(110, 100));
        EXPECT_EQ(DragMode, DRAG_NONE) << c.name;
    }
}

TEST_F(Capture, TakingItAgainKeepsTheDrag)
{
    ClearSurface();
    SendMessageW(MainWindow, WM_LBUTTONDOWN, 0, MouseAt(20, 30));
    // The system tells the window of this change too, naming it as the gainer.
    SetCapture(MainWindow);
    EXPECT_EQ(DragMode, DRAG_PEN);
    SendMessageW(MainWindow, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(MainWindow));
    EXPECT_EQ(DragMode, DRAG_PEN);
    SendMessageW(MainWindow, WM_MOUSEMOVE, 0, MouseAt(40, 30));
    EXPECT_GT(CellsDrawn(), 0);
}

} // namespace
