// A child process for the frame loop's test: the real AppMain, which never
// returns, with the test clock in place of the program's, started as WinMain
// starts it. The first probe is posted before AppMain starts, so the first
// pump of the first frame handles it, before that frame presents: the window
// must show the world as start-up built it by then. The clock stands until
// that probe is handled, then runs with real time, and from 100 ms on it reads 5 ms late, as if the platform
// had woken one wait that late. A second thread posts probes in the middle of frames, far from every
// deadline; each records the end stamp of the last wait and the gate clock, which counts the frames until the
// gate first opens. Then the verdict ends the process through the quit message, with code 0 when every frame
// began 30 ms after the one before, counted from the end of the previous wait (so a late wake-up is not
// carried on), and the first frame did not wait at all. It prints what it saw.
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include "host/clock.h"
#include "host/frame.h"
#include "host/window_win.h"
#include "korvel/app_main.h"
#include "sim/gate.h"
#include "support/korvel_window_win.h"
#include "support/test_clock.h"
#include "surface/surface_win.h"
#include "ui/placement_win.h"

namespace {

constexpr UINT PROBE = WM_APP + 5;
constexpr UINT VERDICT = WM_APP + 6;
constexpr uint32_t START = 1000000;
constexpr uint32_t PERIOD = 30;
// The reading from which the clock reads late, and by how much.
constexpr uint32_t LATE_FROM = START + 100;
constexpr uint32_t LATE = 5;

struct Seen {
    uint32_t lastWait;
    int32_t gateClock;
};
std::vector<Seen> Sightings;
HANDLE ProbeHandled = nullptr;
bool WorldShownAtStart = false;

LRESULT Probe(HWND, UINT, WPARAM, LPARAM)
{
    if (Sightings.empty()) {
        // A corner of the border and a grain of the reservoir's top row.
        WorldShownAtStart = (GetPixel(WindowDC, 0, 0) & 0xFFFFFF) == RGB(0, 255, 0) &&
            (GetPixel(WindowDC, 100, 10) & 0xFFFFFF) == RGB(0, 255, 255);
        RunTestClock(START, LATE_FROM, LATE);
    }
    Sightings.push_back({LastWaitTick, GateClock});
    ReleaseSemaphore(ProbeHandled, 1, nullptr);
    return 0;
}

// Frame k of the loop runs with the gate clock at 1750 + k and the stamp of
// wait k - 1; the first wait ends at once, so wait k - 1 ends at that stamp
// plus 30 ms for each frame since.
LRESULT Verdict(HWND, UINT, WPARAM, LPARAM)
{
    std::string report = WorldShownAtStart ? "" : "the world was not shown at start; ";
    int wrong = Sightings.size() < 6 || !WorldShownAtStart ? 1 : 0;
    uint32_t first = 0;
    for (const Seen& s : Sightings) {
        report += std::to_string(static_cast<int32_t>(s.lastWait - START)) + "@" +
            std::to_string(s.gateClock) + " ";
        if (s.gateClock < GATE_CLOCK_START + 2) // before the first wait ended
            continue;
        if (first == 0) {
            first = s.lastWait - PERIOD * static_cast<uint32_t>(s.gateClock - (GATE_CLOCK_START + 2));
            // The first wait does not wait: it ends as the clock starts.
            wrong += first - START > 2;
        }
        const uint32_t due = first + PERIOD * static_cast<uint32_t>(s.gateClock - (GATE_CLOCK_START + 2));
        // A probe that wakes a wait at its deadline may end it a millisecond
        // later, which the frames after it keep.
        wrong += s.lastWait - due > 2;
    }
    std::printf("%s%s", report.c_str(), wrong == 0 ? "paced" : "not paced");
    PostQuitMessage(wrong == 0 ? 0 : 3);
    return 0;
}

void WaitForReading(uint32_t reading)
{
    while (static_cast<int32_t>(TickCount() - reading) < 0)
        Sleep(1);
}

void Drive()
{
    // The clock starts with the first probe handled.
    WaitForSingleObject(ProbeHandled, 30000);
    // In the middle of frames 2 to 10, but for the one in which the clock
    // turns late: no message may wake that wait.
    for (uint32_t frame = 0; frame <= 8; ++frame) {
        if (frame == 3)
            continue;
        WaitForReading(START + PERIOD * frame + PERIOD / 2);
        PostMessageA(MainWindow, PROBE, 0, 0);
        WaitForSingleObject(ProbeHandled, 30000);
    }
    PostMessageA(MainWindow, VERDICT, 0, 0);
}

} // namespace

int main()
{
    // A folder of its own: no init.txt, and a profile that nothing else reads.
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string own = std::string(folder) + "korvel_loop_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(own.c_str(), nullptr);
    SetCurrentDirectoryA(own.c_str());
    static const std::string profile = own + "\\korvel.ini";
    ProfileFileName = profile.c_str();

    SetTestClock(START);
    OpenKorvelWindow();
    ProbeHandled = CreateSemaphoreA(nullptr, 0, 100, nullptr);
    AddMessageHandler(PROBE, Probe);
    AddMessageHandler(VERDICT, Verdict);
    PostMessageA(MainWindow, PROBE, 0, 0);
    std::thread(Drive).detach();
    AppMain();
    return 99;
}
