// The monitors through the system's metrics, in real pixels since the
// program is aware of the display's scale.
#include "saver/saver_screens.h"

#include <windows.h>

SaverScreens FindSaverScreens()
{
    return {
        {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)},
        // The primary monitor's top-left corner is the origin of the screen.
        {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
    };
}
