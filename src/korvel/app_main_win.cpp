// korvel.exe's application main: the window's place and menu, the world, and
// the frame loop that steps it, shows it and waits.
#include "korvel/app_main.h"

#include <cstdint>
#include <ctime>

#include "app/app.h"
#include "host/frame.h"
#include "ui/placement_win.h"
#include "ui/system_menu_win.h"

void AppMain()
{
    RestoreWindowPosition();
    BuildSystemMenu();
    RegisterUiHandlers();

    BuildWorld(static_cast<uint32_t>(std::time(nullptr)));
    Present();

    for (;;) {
        // Paused, the world stands still; the window still paints and takes
        // the pen.
        if (Paused == 0)
            AdvanceFrame();
        PumpMessages();
        Present();
        WaitSince(-FRAME_PERIOD_MS);
    }
}
