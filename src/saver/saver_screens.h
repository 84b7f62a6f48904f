// The desktop as the full-screen saver needs it. The lookup lives alone in its
// own unit so that test programs can link desktops of their own in its place,
// with the monitors left of and above the primary that the tests' display
// lacks.
#pragma once

#include "saver/saver.h"

struct SaverScreens {
    PixelRect virtualScreen; // the rectangle around every monitor
    PixelRect primary;
};

SaverScreens FindSaverScreens();
