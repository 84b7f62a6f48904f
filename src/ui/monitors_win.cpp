// The monitors through the platform's own lookup, which also knows where the
// taskbars are.
#include "ui/monitors_win.h"

bool FindMonitor(const RECT& area, bool nearest, MonitorArea& found)
{
    const HMONITOR monitor =
        MonitorFromRect(&area, nearest ? MONITOR_DEFAULTTONEAREST : MONITOR_DEFAULTTONULL);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoA(monitor, &info))
        return false;
    found = {info.rcMonitor, info.rcWork};
    return true;
}
