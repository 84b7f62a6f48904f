// The desktop's monitors as the window placement needs them. The lookup lives
// alone in its own unit so that test programs can link desktops of their own
// in its place: taskbars at the top or left, several monitors, a monitor gone.
#pragma once

#include <algorithm>
#include <windows.h>

// A monitor's rectangle and its work area (the part that taskbars and other
// docked bars leave free), both in screen coordinates.
struct MonitorArea {
    RECT monitor;
    RECT work;
};

// The nearest place for a window of that size inside the work area, moved
// no further than it takes; the top-left corner (and the caption with it)
// inside when the window is larger.
inline POINT IntoWorkArea(const RECT& at, const RECT& work)
{
    const LONG width = at.right - at.left;
    const LONG height = at.bottom - at.top;
    return {std::max(work.left, std::min(at.left, work.right - width)),
        std::max(work.top, std::min(at.top, work.bottom - height))};
}

// The monitor that area lies on the most. When it lies on none: with nearest,
// the monitor nearest to it; without, false.
bool FindMonitor(const RECT& area, bool nearest, MonitorArea& found);
