// What the doodle's undo history keeps: twenty strokes of the largest eraser
// across the whole window, drawn through the real doodle handlers by real
// GDI into the running world (ten frames between two strokes), in three
// shapes: straight across, corner to corner, and a scribble that sweeps the
// whole window. Prints the strokes kept and the bytes they hold.
//   undo_memory
#include <cstdio>
#include <vector>
#include <windows.h>

#include "app/app.h"
#include "host/startup_win.h"
#include "sim/world.h"
#include "surface/surface_win.h"
#include "ui/doodle_win.h"
#include "ui/undo_history.h"

namespace {

constexpr int STROKES = 20;
constexpr int FRAMES_BETWEEN = 10;

LPARAM At(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

void Erase(const std::vector<POINT>& points)
{
    OnRightButtonDown(MainWindow, WM_RBUTTONDOWN, 0, At(points[0].x, points[0].y));
    for (const POINT& p : points)
        OnMouseMove(MainWindow, WM_MOUSEMOVE, 0, At(p.x, p.y));
    OnRightButtonUp(MainWindow, WM_RBUTTONUP, 0, At(points.back().x, points.back().y));
}

std::vector<POINT> Across(int k)
{
    const int y = 10 + 20 * k;
    return {{0, y}, {SURFACE_WIDTH - 1, y}};
}

std::vector<POINT> CornerToCorner(int k)
{
    if (k % 2 == 0)
        return {{0, 0}, {SURFACE_WIDTH - 1, SURFACE_HEIGHT - 1}};
    return {{SURFACE_WIDTH - 1, 0}, {0, SURFACE_HEIGHT - 1}};
}

// Left and right, four rows down each time: every cell of the window.
std::vector<POINT> Sweep(int)
{
    std::vector<POINT> points;
    for (int y = 0; y < SURFACE_HEIGHT; y += 4) {
        points.push_back({y % 8 == 0 ? 0 : SURFACE_WIDTH - 1, y});
        points.push_back({y % 8 == 0 ? SURFACE_WIDTH - 1 : 0, y});
    }
    return points;
}

void Measure(const char* name, std::vector<POINT> (*shape)(int))
{
    BuildWorld(12345);
    ForgetStrokes();
    for (int k = 0; k < STROKES; ++k) {
        Erase(shape(k));
        for (int frame = 0; frame < FRAMES_BETWEEN; ++frame)
            AdvanceFrame();
    }
    std::printf("%-16s %2zu strokes kept, %8zu bytes (%.1f KB), the cap %zu KB\n", name, UndoStrokeCount(),
        UndoHistoryBytes(), static_cast<double>(UndoHistoryBytes()) / 1024.0, UNDO_BYTES_CAP / 1024);
}

} // namespace

int main()
{
    AppInstance = GetModuleHandleA(nullptr);
    RegisterWindowClass();
    if (CreateMainWindow() != 0 || CreateSurface() != 0)
        return 1;
    DoodleEnabled = 1;
    EraserSizeChoice = 2; // the largest eraser, 4 cells wide
    Measure("across", Across);
    Measure("corner to corner", CornerToCorner);
    Measure("sweeping all", Sweep);
    return 0;
}
