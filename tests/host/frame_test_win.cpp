// The frame services on a real message queue, with the test clock in place of
// the program's: waits from now and from the previous wait, the wrap of the
// counter, the pump interval, Present, and the quit message ending a pump.
// The clock moves only when a test moves it, so each stamp is checked exactly.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/frame.h"
#include "host/host_state.h"
#include "host/pacing.h"
#include "host/window.h"
#include "sim/world.h"
#include "support/korvel_window_win.h"
#include "support/test_clock.h"

namespace {

constexpr UINT PROBE = WM_APP + 3;
// Its handler sets the clock to lParam: a wait handles it and finds time moved.
constexpr UINT SET_CLOCK = WM_APP + 4;

constexpr uint32_t START = 1000000;

// The clock reading at each dispatch of the probe message.
std::vector<uint32_t> ProbeTicks;
// Released at each dispatch of the probe, for a thread that waits for that.
HANDLE ProbesHandled = nullptr;

LRESULT Probe(HWND, UINT, WPARAM, LPARAM)
{
    ProbeTicks.push_back(TickCount());
    ReleaseSemaphore(ProbesHandled, 1, nullptr);
    return 0;
}

LRESULT SetClock(HWND, UINT, WPARAM, LPARAM lParam)
{
    SetTestClock(static_cast<uint32_t>(lParam));
    return 0;
}

bool ProbeQueued()
{
    MSG message;
    return PeekMessageA(&message, MainWindow, PROBE, PROBE, PM_NOREMOVE) != 0;
}

// How a second thread moves the clock while the test's thread waits.
enum class Move {
    Probe, // sets it, posts a probe and goes on once the probe is handled
    Message, // posts SET_CLOCK: the wait handles a message and finds time moved
    Asleep, // sets it without a message: the wait finds out when its sleep ends
};

struct Step {
    uint32_t clock;
    Move move;
};

// The second thread gives up on the waiting one after this long. Only a faulty
// wait takes it, and the test then fails on its stamps instead of hanging.
constexpr DWORD GIVE_UP_MS = 10000;

// WaitSince(ms) with one probe pending, while a second thread takes the steps
// in order, the first once that probe is handled.
void WaitWhileClockMoves(int32_t ms, const std::vector<Step>& steps)
{
    while (WaitForSingleObject(ProbesHandled, 0) == WAIT_OBJECT_0) { }
    // A reading a whole run of the counter after the wait's start ends any wait.
    const uint32_t runOut = (ms < 0 ? LastWaitTick : TickCount()) - 1;
    const HANDLE over = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread stepper([&] {
        WaitForSingleObject(ProbesHandled, GIVE_UP_MS);
        for (const Step& s : steps) {
            if (s.move == Move::Message) {
                PostMessageA(MainWindow, SET_CLOCK, 0, static_cast<LPARAM>(s.clock));
                continue;
            }
            SetTestClock(s.clock);
            if (s.move == Move::Probe) {
                PostMessageA(MainWindow, PROBE, 0, 0);
                WaitForSingleObject(ProbesHandled, GIVE_UP_MS);
            }
        }
        if (WaitForSingleObject(over, GIVE_UP_MS) == WAIT_TIMEOUT)
            PostMessageA(MainWindow, SET_CLOCK, 0, static_cast<LPARAM>(runOut));
    });
    PostMessageA(MainWindow, PROBE, 0, 0);
    WaitSince(ms);
    SetEvent(over);
    stepper.join();
    CloseHandle(over);
}

class Frame : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenKorvelWindow();
        AddMessageHandler(PROBE, Probe);
        AddMessageHandler(SET_CLOCK, SetClock);
        ProbesHandled = CreateSemaphoreA(nullptr, 0, 1000, nullptr);
    }
    void SetUp() override
    {
        SetTestClock(START);
        PumpMessages();
        ProbeTicks.clear();
        PaletteChangePending = 0;
    }
};

TEST_F(Frame, WaitWhoseTimeIsUpHandlesNoMessage)
{
    struct Case {
        const char* name;
        int32_t ms;
        uint32_t lastWaitTick;
    };
    constexpr Case cases[] = {
        {"-30, 40 ms after the previous wait", -30, START - 40},
        {"-30, exactly 30 ms after the previous wait", -30, START - 30},
        {"-30, the very first: the counter's whole run has passed", -30, 0},
        {"0", 0, START - 5},
    };
    for (const Case& c : cases) {
        LastWaitTick = c.lastWaitTick;
        PostMessageA(MainWindow, PROBE, 0, 0);
        PaletteChangePending = 1;
        WaitSince(c.ms);
        EXPECT_TRUE(ProbeTicks.empty()) << c.name;
        EXPECT_TRUE(ProbeQueued()) << c.name;
        // It still realizes the noted palette change and stamps both ticks.
        EXPECT_EQ(PaletteChangePending, 0) << c.name;
        EXPECT_EQ(LastWaitTick, START) << c.name;
        EXPECT_EQ(LastPumpTick, START) << c.name;
        PumpMessages();
        ProbeTicks.clear();
    }
}

TEST_F(Frame, WaitFromThePreviousWaitHandlesMessagesAsTheyArrive)
{
    // 10 ms after the previous wait: 20 ms to go. The probe posted 5 ms into
    // the wait is handled while the clock still reads that; a wait that only
    // looked at its queue when the time ran out would see it at 20 or never.
    LastWaitTick = START - 10;
    WaitWhileClockMoves(-30, {{START + 5, Move::Probe}, {START + 20, Move::Asleep}});
    EXPECT_EQ(ProbeTicks, (std::vector<uint32_t>{START, START + 5}));
    EXPECT_EQ(LastWaitTick, START + 20);
    EXPECT_EQ(LastPumpTick, START + 20);
}

TEST_F(Frame, WaitFromNowAcrossTheWrapOfTheCounter)
{
    struct Case {
        const char* name;
        int32_t ms;
        uint32_t clock; // what the clock reads at the call
        uint32_t lastWaitTick;
        uint32_t deadline;
    };
    constexpr Case cases[] = {
        {"25 from now", 25, 5000, 4000, 5025},
        {"30 from just before the wrap", 30, 0xFFFFFFF0u, 4000, 0x0000000Eu},
        {"-30, 10 ms after a wait just before the wrap", -30, 0xFFFFFFFCu, 0xFFFFFFF2u, 0x00000010u},
    };
    for (const Case& c : cases) {
        SetTestClock(c.clock);
        LastWaitTick = c.lastWaitTick;
        // Still waiting a millisecond before the deadline; a wrong sum would
        // wait about 49 days or not at all.
        WaitWhileClockMoves(c.ms, {{c.deadline - 1, Move::Probe}, {c.deadline, Move::Asleep}});
        EXPECT_EQ(ProbeTicks, (std::vector<uint32_t>{c.clock, c.deadline - 1})) << c.name;
        EXPECT_EQ(LastWaitTick, c.deadline) << c.name;
        ProbeTicks.clear();
    }
}

TEST_F(Frame, WaitEndStampedNowWhenAMessageOrAWholeIntervalMadeItLate)
{
    // 30 ms from now. Past the deadline by 3 ms after handling a message, the
    // wait ends now; slept out a whole interval late, too.
    struct Case {
        const char* name;
        Step end;
        uint32_t stamp;
    };
    const Case cases[] = {
        {"slept out on the deadline", {START + 30, Move::Asleep}, START + 30},
        {"a message handled 3 ms past the deadline", {START + 33, Move::Message}, START + 33},
        {"slept out a whole interval late", {START + 60, Move::Asleep}, START + 60},
    };
    for (const Case& c : cases) {
        SetTestClock(START);
        WaitWhileClockMoves(30, {c.end});
        EXPECT_EQ(ProbeTicks, std::vector<uint32_t>{START}) << c.name;
        EXPECT_EQ(LastWaitTick, c.stamp) << c.name;
        EXPECT_EQ(LastPumpTick, c.stamp) << c.name;
        ProbeTicks.clear();
    }
}

TEST_F(Frame, PumpEveryIntervalFromTheLastStamp)
{
    struct Case {
        const char* name;
        uint32_t lastPumpTick;
        bool pumps;
    };
    constexpr Case cases[] = {
        {"the first call of the run", 0, true},
        {"50 ms after the last pump", START - 50, false},
        {"99 ms after the last pump", START - 99, false},
        {"100 ms after the last pump", START - 100, true},
    };
    for (const Case& c : cases) {
        LastPumpTick = c.lastPumpTick;
        PostMessageA(MainWindow, PROBE, 0, 0);
        PumpMessagesEvery(100);
        EXPECT_EQ(ProbeTicks.size(), c.pumps ? 1u : 0u) << c.name;
        EXPECT_EQ(LastPumpTick, c.pumps ? START : c.lastPumpTick) << c.name;
        PumpMessages();
        ProbeTicks.clear();
    }
}

TEST_F(Frame, PresentCopiesWhatTheLastSizeReported)
{
    // Present goes to WindowDC; a memory DC in its place shows what it copied.
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = SURFACE_WIDTH;
    format.bmiHeader.biHeight = -SURFACE_HEIGHT;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP target = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC targetDC = CreateCompatibleDC(nullptr);
    const HGDIOBJ kept = SelectObject(targetDC, target);
    auto* pixels = static_cast<uint32_t*>(bits);
    const HDC windowDC = WindowDC;
    WindowDC = targetDC;

    GdiFlush();
    std::memset(Surface, 0, SURFACE_CELLS); // the colour table's first entry
    RGBQUAD first = {};
    GetDIBColorTable(SurfaceDC, 0, 1, &first);
    const uint32_t copied = static_cast<uint32_t>(first.rgbRed) << 16 | first.rgbGreen << 8 | first.rgbBlue;
    constexpr uint32_t MARK = 0x00123456;
    ASSERT_NE(copied, MARK);

    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{0, 0}, Case{100, 50}, Case{336, 402}}) {
        std::fill(pixels, pixels + SURFACE_CELLS, MARK);
        ClientWidth = c.width;
        ClientHeight = c.height;
        Present();
        GdiFlush();
        int wrong = 0;
        for (int y = 0; y < SURFACE_HEIGHT; ++y)
            for (int x = 0; x < SURFACE_WIDTH; ++x)
                wrong += (pixels[y * SURFACE_WIDTH + x] & 0xFFFFFF) !=
                    (x < c.width && y < c.height ? copied : MARK);
        EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
    }

    WindowDC = windowDC;
    ClientWidth = ClientHeight = 0;
    SelectObject(targetDC, kept);
    DeleteDC(targetDC);
    DeleteObject(target);
}

// Runs the child program with one argument and returns its exit code.
DWORD RunChild(const char* argument)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string child = path;
    child = child.substr(0, child.find_last_of("\\/") + 1) + "host_quit_child.exe";
    std::string command = "\"" + child + "\" " + argument;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(
            child.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1000;
    DWORD code = 1001;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(Quit, EndsTheProcessInsideThePumpWithItsCode)
{
    // 7 is the quit message's own code; 98 would mean the message behind it
    // was dispatched, 99 that the pump returned.
    EXPECT_EQ(RunChild("pump"), 7u);
    EXPECT_EQ(RunChild("wait"), 7u);
    // Closing the window: destroy, quit with 0, Shutdown.
    EXPECT_EQ(RunChild("close"), 0u);
}

} // namespace
