// The doodle pen through the real window procedure: mouse messages sent to
// the window, strokes drawn by real GDI into the real WinG Surface.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/app.h"
#include "host/display_scale_win.h"
#include "host/window_win.h"
#include "sim/reservoir.h"
#include "sim/world.h"
#include "surface/surface_win.h"
#include "ui/doodle_record.h"
#include "ui/doodle_win.h"
#include "ui/system_menu_win.h"
#include "ui/ui_host_win.h"
#include "ui/undo_history.h"

namespace {

// What the cells hold before a stroke: neither wall nor empty, so both the
// pen and the eraser show, and so does the border's redraw.
constexpr uint8_t BACKGROUND = CELL_GRAIN;

void Send(UINT message, int32_t x, int32_t y)
{
    SendMessageW(MainWindow, message, 0, MouseAt(x, y));
}

uint8_t CellAt(int x, int y)
{
    return Surface[CellIndex(x, y)];
}

bool OnBorder(int x, int y)
{
    return x == 0 || y == 0 || x == SURFACE_WIDTH - 1 || y == SURFACE_HEIGHT - 1;
}

struct Point {
    int x, y;
};

// The cells off the border that no longer hold the background.
std::vector<Point> Changed()
{
    GdiFlush();
    std::vector<Point> cells;
    for (int y = 1; y < SURFACE_HEIGHT - 1; ++y)
        for (int x = 1; x < SURFACE_WIDTH - 1; ++x)
            if (CellAt(x, y) != BACKGROUND)
                cells.push_back({x, y});
    return cells;
}

bool BorderIsWall()
{
    GdiFlush();
    for (int y = 0; y < SURFACE_HEIGHT; ++y)
        for (int x = 0; x < SURFACE_WIDTH; ++x)
            if (OnBorder(x, y) && CellAt(x, y) != CELL_WALL)
                return false;
    return true;
}

bool BorderUntouched()
{
    GdiFlush();
    for (int y = 0; y < SURFACE_HEIGHT; ++y)
        for (int x = 0; x < SURFACE_WIDTH; ++x)
            if (OnBorder(x, y) && CellAt(x, y) != BACKGROUND)
                return false;
    return true;
}

// Distance from cell (x, y) to the segment a-b.
double Distance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

class Doodle : public testing::Test {
protected:
    void SetUp() override
    {
        OpenUiHost();
        if (DragMode == DRAG_PEN)
            Send(WM_LBUTTONUP, 0, 0);
        if (DragMode == DRAG_ERASER)
            Send(WM_RBUTTONUP, 0, 0);
        SetDoodle(1);
        SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_PEN_SIZE_BASE, 0);
        SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_ERASER_SIZE_BASE, 0);
        GdiFlush();
        std::memset(Surface, BACKGROUND, SURFACE_CELLS);
    }

    static void SetDoodle(int32_t on)
    {
        if (DoodleEnabled != on)
            SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_DOODLE, 0);
    }

    // One drag through the points with the left (pen) or right (eraser) button.
    static void Drag(bool pen, std::initializer_list<Point> points)
    {
        const Point* p = points.begin();
        Send(pen ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, p->x, p->y);
        for (++p; p != points.end(); ++p)
            Send(WM_MOUSEMOVE, p->x, p->y);
        Send(pen ? WM_LBUTTONUP : WM_RBUTTONUP, points.end()[-1].x, points.end()[-1].y);
    }
};

enum Event { LEFT_DOWN, LEFT_UP, RIGHT_DOWN, RIGHT_UP };

struct DragStep {
    Event event;
    int32_t x, y;
    int32_t mode; // DragMode afterwards
    Point point; // DragPoint afterwards
};

struct DragScenario {
    const char* name;
    std::vector<DragStep> steps;
};

TEST_F(Doodle, DragsStartOnlyFromRestAndEndOnlyByTheirOwnButton)
{
    const DragScenario scenarios[] = {
        {"left then right inside it",
            {{LEFT_DOWN, 10, 20, DRAG_PEN, {10, 20}}, {RIGHT_DOWN, 50, 60, DRAG_PEN, {10, 20}},
                {RIGHT_UP, 55, 65, DRAG_PEN, {10, 20}}, {LEFT_UP, 70, 80, DRAG_NONE, {10, 20}}}},
        {"right then left inside it",
            {{RIGHT_DOWN, 30, 40, DRAG_ERASER, {30, 40}}, {LEFT_DOWN, 5, 6, DRAG_ERASER, {30, 40}},
                {LEFT_UP, 7, 8, DRAG_ERASER, {30, 40}}, {RIGHT_UP, 9, 9, DRAG_NONE, {30, 40}}}},
        {"overlapping, left released first",
            {{LEFT_DOWN, 1, 2, DRAG_PEN, {1, 2}}, {RIGHT_DOWN, 3, 4, DRAG_PEN, {1, 2}},
                {LEFT_UP, 5, 6, DRAG_NONE, {1, 2}}, {RIGHT_UP, 7, 8, DRAG_NONE, {1, 2}},
                {RIGHT_DOWN, 9, 10, DRAG_ERASER, {9, 10}}, {RIGHT_UP, 9, 10, DRAG_NONE, {9, 10}}}},
        {"releases without a press",
            {{LEFT_UP, 1, 1, DRAG_NONE, {0, 0}}, {RIGHT_UP, 2, 2, DRAG_NONE, {0, 0}}}},
        {"the other button's release",
            {{LEFT_DOWN, 100, 200, DRAG_PEN, {100, 200}}, {RIGHT_UP, 1, 1, DRAG_PEN, {100, 200}},
                {LEFT_DOWN, 5, 5, DRAG_PEN, {100, 200}}, {LEFT_UP, 1, 1, DRAG_NONE, {100, 200}},
                {RIGHT_DOWN, 20, 30, DRAG_ERASER, {20, 30}}, {LEFT_UP, 1, 1, DRAG_ERASER, {20, 30}},
                {RIGHT_UP, 1, 1, DRAG_NONE, {20, 30}}}},
    };
    constexpr UINT MESSAGES[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
    for (const int32_t doodle : {0, 1}) {
        SetDoodle(doodle); // drags run the same with doodle off
        for (const DragScenario& scenario : scenarios) {
            SCOPED_TRACE(testing::Message() << scenario.name << ", doodle " << doodle);
            DragPoint = {0, 0};
            for (const DragStep& s : scenario.steps) {
                EXPECT_EQ(SendMessageW(MainWindow, MESSAGES[s.event], 0, MouseAt(s.x, s.y)), 0);
                EXPECT_EQ(DragMode, s.mode) << "after event " << s.event << " at " << s.x << "," << s.y;
                EXPECT_EQ(DragPoint.x, s.point.x);
                EXPECT_EQ(DragPoint.y, s.point.y);
                // The mouse is captured exactly while a drag runs.
                EXPECT_EQ(GetCapture() == MainWindow, s.mode != DRAG_NONE);
            }
        }
    }
    // No segment was ever drawn: every drag above had no move.
    EXPECT_TRUE(Changed().empty());
    EXPECT_TRUE(BorderUntouched());
}

struct StrokeCase {
    bool pen;
    int32_t size;
};

class Stroke : public Doodle, public testing::WithParamInterface<StrokeCase> { };

TEST_P(Stroke, DrawsAPolylineOfTheChosenWidthAndRebuildsTheBorder)
{
    const StrokeCase c = GetParam();
    SendMessageW(MainWindow, WM_SYSCOMMAND, (c.pen ? CMD_PEN_SIZE_BASE : CMD_ERASER_SIZE_BASE) + c.size, 0);
    const Point a = {100, 200}, b = {140, 220}, e = {160, 180};
    Drag(c.pen, {a, b, e});
    const uint8_t ink = c.pen ? CELL_WALL : CELL_EMPTY;
    const int width = 2 * c.size;

    const std::vector<Point> changed = Changed();
    for (const Point& p : changed) {
        ASSERT_EQ(CellAt(p.x, p.y), ink) << p.x << "," << p.y;
        // Every cell lies on the stroke, within half its width (plus the
        // platform's rounding) of the polyline.
        EXPECT_LE(std::min(Distance(p, a, b), Distance(p, b, e)), width / 2.0 + 1.0) << p.x << "," << p.y;
    }
    EXPECT_EQ(CellAt(a.x, a.y), ink);
    EXPECT_EQ(CellAt(b.x, b.y), ink);
    if (width == 0) {
        // One cell per step along each segment's major axis; the last point
        // of the drag is left out, as every one-cell line leaves its end.
        EXPECT_EQ(changed.size(), 80u);
        EXPECT_EQ(CellAt(e.x, e.y), BACKGROUND);
    } else {
        EXPECT_EQ(CellAt(e.x, e.y), ink); // the round end covers it
        // Across the middle of the first segment (slope 1/2), about w / cos.
        const auto across = std::count_if(changed.begin(), changed.end(), [](Point p) { return p.x == 120; });
        EXPECT_GE(across, width);
        EXPECT_LE(across, width + 2);
    }
    EXPECT_TRUE(BorderIsWall());
    EXPECT_EQ(DragMode, DRAG_NONE);
}

INSTANTIATE_TEST_SUITE_P(PenAndEraser, Stroke,
    testing::Values(StrokeCase{true, 0}, StrokeCase{true, 1}, StrokeCase{true, 2}, StrokeCase{false, 0},
        StrokeCase{false, 1}, StrokeCase{false, 2}),
    [](const testing::TestParamInfo<StrokeCase>& info) {
        return std::string(info.param.pen ? "Pen" : "Eraser") + std::to_string(info.param.size);
    });

TEST_F(Doodle, NothingIsDrawnWhileDoodleIsOff)
{
    SetDoodle(0);
    Drag(true, {{50, 50}, {90, 70}, {120, 30}});
    Drag(false, {{60, 40}, {20, 100}});
    EXPECT_TRUE(Changed().empty());
    EXPECT_TRUE(BorderUntouched());
    EXPECT_EQ(DragMode, DRAG_NONE);
}

TEST_F(Doodle, APressAndReleaseWithoutAMoveDrawsNothing)
{
    Drag(true, {{50, 50}});
    Drag(false, {{70, 70}});
    EXPECT_TRUE(Changed().empty());
    EXPECT_TRUE(BorderUntouched());
}

TEST_F(Doodle, TheBorderIsRebuiltAfterEverySegment)
{
    // The widest eraser along the top edge reaches the border and the cells
    // just inside it; only the border comes back.
    SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_ERASER_SIZE_BASE + 2, 0);
    Send(WM_RBUTTONDOWN, 20, 1);
    Send(WM_MOUSEMOVE, 200, 1);
    EXPECT_TRUE(BorderIsWall());
    for (int x = 20; x <= 200; ++x)
        EXPECT_EQ(CellAt(x, 1), CELL_EMPTY) << x;
    // Something breaks the border between two moves: the next segment mends it.
    Surface[CellIndex(300, 0)] = CELL_EMPTY;
    Surface[CellIndex(SURFACE_WIDTH - 1, 300)] = BACKGROUND;
    Send(WM_MOUSEMOVE, 210, 1);
    EXPECT_TRUE(BorderIsWall());
    Send(WM_RBUTTONUP, 210, 1);
}

TEST_F(Doodle, ACapturedDragLeavingLeftOrTopStaysOnThatSide)
{
    // Positions left of and above the client area arrive as negative 16-bit
    // halves while the mouse is captured.
    Drag(true, {{20, 100}, {-30, 100}});
    Drag(true, {{200, 30}, {200, -40}});
    for (int x = 1; x < 20; ++x)
        EXPECT_EQ(CellAt(x, 100), CELL_WALL) << x;
    for (int y = 1; y < 30; ++y)
        EXPECT_EQ(CellAt(200, y), CELL_WALL) << y;
    // Nothing toward the far right or bottom edge.
    for (const Point& p : Changed())
        EXPECT_TRUE((p.y == 100 && p.x <= 20) || (p.x == 200 && p.y <= 30)) << p.x << "," << p.y;
    EXPECT_TRUE(BorderIsWall());
}

TEST_F(Doodle, MovesWithoutADragDrawNothing)
{
    // Doodle is on and the last drag left its point behind; the button is up.
    DragPoint = {60, 60};
    Send(WM_MOUSEMOVE, 80, 90);
    Send(WM_MOUSEMOVE, 10, 200);
    EXPECT_TRUE(Changed().empty());
    EXPECT_TRUE(BorderUntouched());
}

// At two pixels a cell the pen draws through the cells under the pointer:
// pixel (61, 201) shows cell (30, 100).
TEST_F(Doodle, AtTwiceTheScaleTheStrokeRunsThroughTheCellsUnderThePointer)
{
    DisplayScale = 2;
    Drag(true, {{61, 201}, {241, 201}, {241, 401}});
    DisplayScale = 1;
    EXPECT_EQ(DragPoint.x, 120);
    EXPECT_EQ(DragPoint.y, 200);
    const Point a = {30, 100}, b = {120, 100}, c = {120, 200};
    const std::vector<Point> changed = Changed();
    for (const Point& p : changed)
        EXPECT_LT(std::min(Distance(p, a, b), Distance(p, b, c)), 1.0) << p.x << "," << p.y;
    // Each segment leaves out its end point; the thin pen covers the rest.
    EXPECT_EQ(changed.size(), size_t{90 + 100});
    EXPECT_TRUE(BorderIsWall());
}

// Strokes with real GDI on the real world, taken back by Ctrl+Z through the
// window procedure: each undo puts back the walls from before its stroke,
// the erased grains come back, and twenty strokes of the largest eraser
// across the whole window are all kept.
TEST_F(Doodle, UndoTakesTheStrokesBackOneByOne)
{
    BuildWorld(1);
    ForgetStrokes();
    const auto walls = [] {
        GdiFlush();
        std::vector<uint32_t> found;
        for (uint32_t i = 0; i < SURFACE_CELLS; ++i)
            if (Surface[i] == CELL_WALL)
                found.push_back(i);
        return found;
    };
    const auto grainCells = [] {
        GdiFlush();
        return std::count_if(Surface, Surface + SURFACE_CELLS,
            [](uint8_t cell) { return cell == CELL_GRAIN || cell == CELL_GRAIN_DARK; });
    };
    const auto undoKey = [] { SendMessageW(MainWindow, WM_CHAR, KEY_UNDO, 1); };
    std::vector<std::vector<uint32_t>> before;
    SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_ERASER_SIZE_BASE + 2, 0);
    for (int k = 0; k < 20; ++k) {
        before.push_back(walls());
        const int32_t y = 8 + 20 * k;
        Drag(false, {{0, y}, {120, y + 3}, {240, y - 2}, {SURFACE_WIDTH - 1, y + 1}});
    }
    EXPECT_EQ(UndoStrokeCount(), 20u);
    EXPECT_LT(grainCells(), RESERVOIR_GRAINS);
    for (int k = 20; k-- > 0;) {
        undoKey();
        ASSERT_EQ(walls(), before[static_cast<size_t>(k)]) << "after undoing stroke " << k;
        EXPECT_TRUE(BorderIsWall());
    }
    EXPECT_EQ(grainCells(), RESERVOIR_GRAINS);
    EXPECT_TRUE(DoodleBoxes(Surface).empty()) << "drawn and undone: nothing to save";

    // Saved, then undone: the next save draws the undoing.
    Drag(true, {{40, 150}, {200, 170}});
    ForgetDoodleMarks();
    undoKey();
    const std::vector<DoodleBox> boxes = DoodleBoxes(Surface);
    ASSERT_FALSE(boxes.empty());
    for (const DoodleBox& box : boxes)
        EXPECT_EQ(box.colour, CELL_EMPTY);
    EXPECT_FALSE(CanUndo());
    undoKey(); // nothing left: nothing happens
    EXPECT_EQ(walls(), before[0]);
    ForgetStrokes();
}

struct PointerCase {
    int32_t doodle;
    bool pen; // else the eraser, while its drag runs
    int32_t size;
    int32_t scale;
    WORD hit;
    int32_t extent; // of the pointer along its hot spot's row; 0: the arrow
};

// The opaque pixels of the cursor along its hot spot's row.
int32_t PointerExtent(HCURSOR cursor)
{
    ICONINFO info = {};
    if (!GetIconInfo(cursor, &info))
        return -1;
    BITMAP mask = {};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    // A monochrome cursor's mask is the AND plane over the XOR plane.
    std::vector<uint8_t> bits(static_cast<size_t>(mask.bmWidthBytes * mask.bmHeight));
    GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data());
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr)
        DeleteObject(info.hbmColor);
    const int row = static_cast<int>(info.yHotspot) * mask.bmWidthBytes;
    int32_t first = -1, last = -1;
    for (int x = 0; x < mask.bmWidth; ++x) {
        const bool clear = (bits[static_cast<size_t>(row + x / 8)] & (0x80 >> (x % 8))) != 0;
        if (!clear) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// While doodling the pointer over the client area is a ring as wide as the
// stroke at the view's factor (with a black pixel beside it each way), or a
// cross where the stroke is thinner than 4 pixels; the arrow elsewhere.
TEST_F(Doodle, ThePointerShowsTheStrokesWidthWhileDoodling)
{
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    constexpr PointerCase cases[] = {
        {0, true, 2, 1, HTCLIENT, 0}, // doodle off
        {1, true, 2, 1, HTCAPTION, 0}, // over the caption
        {1, true, 0, 1, HTCLIENT, 13}, // one cell: the cross
        {1, true, 1, 1, HTCLIENT, 13}, // two pixels: the cross
        {1, true, 2, 1, HTCLIENT, 7}, // four pixels: a ring
        {1, true, 1, 2, HTCLIENT, 7}, // two cells at twice the scale
        {1, true, 2, 3, HTCLIENT, 15}, // twelve pixels
        {1, false, 1, 2, HTCLIENT, 7}, // the normal eraser at twice the scale, the pen thick
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "doodle " << c.doodle << (c.pen ? " pen " : " eraser ") << c.size
                                        << " at " << c.scale << ", hit " << c.hit);
        SetDoodle(c.doodle);
        // Erasing, the pen is of another width than the eraser.
        SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_PEN_SIZE_BASE + (c.pen ? c.size : 2), 0);
        if (!c.pen)
            SendMessageW(MainWindow, WM_SYSCOMMAND, CMD_ERASER_SIZE_BASE + c.size, 0);
        DisplayScale = c.scale;
        if (!c.pen)
            Send(WM_RBUTTONDOWN, 10, 10);
        SetCursor(nullptr);
        SendMessageW(
            MainWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(MainWindow), MAKELPARAM(c.hit, WM_MOUSEMOVE));
        const HCURSOR shown = GetCursor();
        if (!c.pen)
            Send(WM_RBUTTONUP, 10, 10);
        DisplayScale = 1;
        if (c.extent == 0)
            EXPECT_EQ(shown, arrow);
        else
            EXPECT_EQ(PointerExtent(shown), c.extent);
    }
}

} // namespace
