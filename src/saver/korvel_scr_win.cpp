// The entry point of korvel.scr, Korvel as a Windows screensaver. Windows
// starts it with "/s" to run, "/p HWND" for the preview in its settings and
// "/c" (or nothing) for the settings: the scene script it draws.
#include <cstdint>
#include <windows.h>

#include "saver/saver.h"
#include "saver/saver_settings_win.h"
#include "saver/saver_win.h"
#include "surface/surface_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    AppInstance = instance;
    const SaverCommand command = ParseSaverCommand(commandLine);
    // A handle from another process, perhaps of the other bitness: its 32
    // significant bits, sign-extended.
    const auto window = reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(command.handle)));
    const bool usesHandle = command.mode == SaverMode::PREVIEW || command.mode == SaverMode::SETTINGS;
    if (usesHandle && command.handleGiven && !IsWindow(window))
        return 0;
    switch (command.mode) {
    case SaverMode::FULL_SCREEN:
        RunSaver(nullptr);
    case SaverMode::PREVIEW:
        RunSaver(window);
    case SaverMode::SETTINGS:
        ShowSaverSettings(command.handleGiven ? window : nullptr);
        return 0;
    case SaverMode::QUIT:
        break;
    }
    return 0;
}
