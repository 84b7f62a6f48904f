// A child process for the frame tests: the quit message ends the process
// inside a pump, so the test runs it here and reads the exit code.
//   quit_child pump|wait  posts quit with code 7 and, behind it, a message
//                         whose handler would exit with 98; then pumps
//   quit_child close      makes a text font, closes the real window and
//                         pumps: Shutdown, code 0. On its way out the run
//                         time's exit handlers write "released" if the
//                         Surface's DC and bitmap and the text font are gone,
//                         into an output that only the run time's own end
//                         flushes
// Any pump that returns ends the child with 99.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <windows.h>

#include "draw/text_win.h"
#include "host/frame.h"
#include "host/window_win.h"
#include "support/korvel_window_win.h"
#include "surface/surface_win.h"

namespace {

constexpr UINT BEHIND_QUIT = WM_APP + 1;

LRESULT ExitBehindQuit(HWND, UINT, WPARAM, LPARAM)
{
    ExitProcess(98);
}

// What Shutdown must have deleted by the time the exit handlers run.
HGDIOBJ Released[3] = {};

void SayWhetherReleased()
{
    bool all = true;
    for (const HGDIOBJ object : Released)
        all &= GetObjectType(object) == 0;
    std::printf("%s", all ? "released" : "kept");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    OpenKorvelWindow();
    AddMessageHandler(BEHIND_QUIT, ExitBehindQuit);
    if (std::strcmp(argv[1], "close") == 0) {
        SetTextHeight(12);
        Released[0] = SurfaceDC;
        Released[1] = SurfaceBitmap;
        Released[2] = TextFont;
        std::atexit(SayWhetherReleased);
        // Kept in the stream's buffer: only the run time's end writes it.
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::printf("closing, ");
        // No handler for close: the default procedure destroys the window.
        PostMessageA(MainWindow, WM_CLOSE, 0, 0);
        WaitSince(5000);
        return 99;
    }
    // Posted to the window, the quit message keeps its place in the queue.
    PostMessageA(MainWindow, WM_QUIT, 7, 0);
    PostMessageA(MainWindow, BEHIND_QUIT, 0, 0);
    if (std::strcmp(argv[1], "pump") == 0)
        PumpMessages();
    else if (std::strcmp(argv[1], "wait") == 0)
        WaitSince(5000);
    return 99;
}
