#include "support/line_commands_win.h"

#include <cstdio>
#include <cstring>

namespace {

HWND Target = nullptr;
char Line[1024];

DWORD WINAPI ReadCommands(void*)
{
    // The send returns once the window's thread has answered, so the next
    // line cannot overwrite this one while it is read.
    while (std::fgets(Line, sizeof Line, stdin) != nullptr) {
        Line[std::strcspn(Line, "\r\n")] = '\0';
        SendMessageA(Target, WM_TEST_COMMAND, 0, reinterpret_cast<LPARAM>(Line));
    }
    PostMessageA(Target, WM_CLOSE, 0, 0);
    return 0;
}

} // namespace

void ReadCommandsInto(HWND window)
{
    Target = window;
    CreateThread(nullptr, 0, ReadCommands, nullptr, 0, nullptr);
}
