// What a frame's copy to the window costs, with only the changes sent and
// with the whole picture sent, in turns on the same running world: the real
// window, Surface and frames of korvel.exe, unpaced. Also what the grain step
// and finding the changes cost a frame, in this build. Each frame is followed
// by a zero wait for messages, in which Wine hands the window's new pixels
// to the X server, so that handing-over is counted too.
//   korvel_present_cost [FRAMES [FACTOR]]   (default 3000 frames, factor 1;
//   a factor above 1 copies the Surface magnified into a popup window of
//   that many times its size, as the screensaver does)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <windows.h>

#include "app/app.h"
#include "host/frame.h"
#include "host/startup_win.h"
#include "sim/world.h"
#include "surface/surface_win.h"
#include "wing/picture_changes.h"
#include "wing/wing_win.h"

namespace {

double NowUs()
{
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

double ProcessCpuUs()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto add = [](FILETIME t) {
        return static_cast<double>(ULARGE_INTEGER{{t.dwLowDateTime, t.dwHighDateTime}}.QuadPart) / 10.0;
    };
    return add(kernel) + add(user);
}

int Factor = 1;

void Copy()
{
    if (Factor == 1)
        Present();
    else
        WinGStretchBlt(WindowDC, 0, 0, SURFACE_WIDTH * Factor, SURFACE_HEIGHT * Factor, SurfaceDC, 0, 0,
            SURFACE_WIDTH, SURFACE_HEIGHT);
    GdiFlush();
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    Factor = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    AppInstance = GetModuleHandleA(nullptr);
    RegisterWindowClass();
    CreateMainWindow();
    if (CreateSurface() != 0)
        return 1;
    if (Factor > 1) {
        SetWindowLongA(MainWindow, GWL_STYLE, WS_POPUP);
        SetWindowPos(MainWindow, HWND_TOP, 0, 0, SURFACE_WIDTH * Factor, SURFACE_HEIGHT * Factor,
            SWP_FRAMECHANGED | SWP_NOACTIVATE);
    }
    ShowWindow(MainWindow, SW_SHOW);
    UpdateWindow(MainWindow);
    BuildWorld(12345);
    // Past the first pour, into the running cycle.
    for (int i = 0; i < 1000; ++i)
        AdvanceFrame();
    PumpMessages();
    Copy();

    // Blocks of 100 frames in turns, so that both kinds see the same world
    // and the same load of the machine.
    double wall[2] = {};
    double cpu[2] = {};
    int counted[2] = {};
    // Finding the changes alone, on a record of its own.
    SentPicture sent;
    std::vector<CellRect> changes;
    FindChanges(Surface, SURFACE_WIDTH, SURFACE_WIDTH, SURFACE_HEIGHT, sent, changes);
    double finding = 0;
    double stepping = 0;
    double found = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const int whole = frame / 100 % 2;
        const double stepped = NowUs();
        AdvanceFrame();
        const double startFind = NowUs();
        FindChanges(Surface, SURFACE_WIDTH, SURFACE_WIDTH, SURFACE_HEIGHT, sent, changes);
        finding += NowUs() - startFind;
        found += static_cast<double>(changes.size());
        stepping += startFind - stepped;
        PumpMessages();
        if (whole)
            WinGSendWholeNext();
        const double startWall = NowUs();
        const double startCpu = ProcessCpuUs();
        Copy();
        wall[whole] += NowUs() - startWall;
        cpu[whole] += ProcessCpuUs() - startCpu;
        ++counted[whole];
    }
    std::printf(
        "grain step and gate: %6.1f us a frame; finding the changes: %6.1f us a frame, %.1f rectangles\n",
        stepping / frames, finding / frames, found / frames);
    for (int whole = 0; whole < 2; ++whole)
        std::printf("%-8s factor %d: %6.1f us a frame, %6.1f us of processor time (%d frames)\n",
            whole ? "whole" : "changes", Factor, wall[whole] / counted[whole], cpu[whole] / counted[whole],
            counted[whole]);
    return 0;
}
