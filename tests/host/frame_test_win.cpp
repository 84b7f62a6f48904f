// The frame services on a real message queue, with the test clock in place of
// the program's: waits from now and from the previous wait, the wrap of the
// counter, the pump interval, Present, and the quit message ending a pump.
// Where the clock stands still it moves only when a test moves it, so each
// stamp is checked exactly; where it runs with real time, what a wait does
// meanwhile is read off the clock at the moment it does it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/frame.h"
#include "host/pacing.h"
#include "host/window_win.h"
#include "sim/world.h"
#include "support/child_process_win.h"
#include "support/korvel_window_win.h"
#include "support/test_clock.h"
#include "surface/surface_win.h"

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

// Forgets the probes handled so far, for a thread that waits for the next.
void ForgetHandledProbes()
{
    while (WaitForSingleObject(ProbesHandled, 0) == WAIT_OBJECT_0) { }
}

// WaitSince(ms) with one probe pending, while a second thread takes the steps
// in order, the first once that probe is handled.
void WaitWhileClockMoves(int32_t ms, const std::vector<Step>& steps)
{
    ForgetHandledProbes();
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

TEST_F(Frame, WaitHandlesEachMessageAsItArrives)
{
    // The clock runs. 100 ms after the previous wait, WaitSince(-300) has
    // 200 ms to go. A probe posted once the wait has gone to sleep, 10 ms in,
    // is handled at once: the clock reads well short of the deadline then. A
    // wait that slept to its deadline before looking would find the probe
    // only when its time is up, and leave it queued.
    ForgetHandledProbes();
    RunTestClock(START);
    LastWaitTick = START - 100;
    const uint32_t deadline = START + 200;
    std::thread poster([] {
        // The first probe is handled by the wait's first drain.
        WaitForSingleObject(ProbesHandled, GIVE_UP_MS);
        Sleep(10);
        PostMessageA(MainWindow, PROBE, 0, 0);
    });
    PostMessageA(MainWindow, PROBE, 0, 0);
    WaitSince(-300);
    poster.join();
    ASSERT_EQ(ProbeTicks.size(), 2u) << "the probe is still queued";
    EXPECT_LT(ProbeTicks[1], deadline);
    EXPECT_GE(LastWaitTick, deadline) << "the wait still waits out its time";
}

TEST_F(Frame, ASleptOutWaitEndsAtItsDeadlineUnlessWokenAWholeIntervalLate)
{
    // The clock runs, and from the deadline on it reads late ms more: the
    // platform woke the wait that late. A little late, the wait ends at its
    // deadline, so the frames keep their period; a whole interval late, it
    // ends now, so late frames are not caught up in a burst.
    struct Case {
        const char* name;
        uint32_t late;
        bool atDeadline;
    };
    constexpr Case cases[] = {
        {"woken 5 ms late", 5, true},
        {"woken a whole interval late", 200, false},
    };
    for (const Case& c : cases) {
        RunTestClock(START, START + 200, c.late);
        WaitSince(200);
        if (c.atDeadline) {
            EXPECT_EQ(LastWaitTick, START + 200) << c.name;
        } else {
            EXPECT_GE(LastWaitTick, START + 400) << c.name;
        }
        EXPECT_EQ(LastPumpTick, LastWaitTick) << c.name;
    }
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

TEST_F(Frame, AWaitEndedByAMessagePastItsDeadlineEndsNow)
{
    // 30 ms from now; the message that the wait handles moves the clock 3 ms
    // past the deadline, and the wait ends then, not at the deadline.
    WaitWhileClockMoves(30, {{START + 33, Move::Message}});
    EXPECT_EQ(ProbeTicks, std::vector<uint32_t>{START});
    EXPECT_EQ(LastWaitTick, START + 33);
    EXPECT_EQ(LastPumpTick, START + 33);
}

TEST_F(Frame, PumpEveryIntervalFromTheEndOfTheLastPumpOrWait)
{
    enum Call { EVERY, PUMP, WAIT };
    struct Step {
        const char* name;
        uint32_t clock;
        Call call; // PumpMessagesEvery(100), PumpMessages() or WaitSince(0)
        bool pumps; // the probe posted before the call is handled
        uint32_t stamp; // LastPumpTick afterwards
    };
    constexpr Step steps[] = {
        {"the first call of the run", START, EVERY, true, START},
        {"50 ms after that pump", START + 50, EVERY, false, START},
        {"99 ms after it", START + 99, EVERY, false, START},
        {"100 ms after it", START + 100, EVERY, true, START + 100},
        {"a pump of its own", START + 130, PUMP, true, START + 130},
        {"99 ms after that pump", START + 229, EVERY, false, START + 130},
        {"a wait, which drains nothing", START + 240, WAIT, false, START + 240},
        {"99 ms after the wait", START + 339, EVERY, false, START + 240},
        {"100 ms after the wait", START + 340, EVERY, true, START + 340},
    };
    LastPumpTick = 0;
    for (const Step& s : steps) {
        SetTestClock(s.clock);
        PostMessageA(MainWindow, PROBE, 0, 0);
        if (s.call == EVERY)
            PumpMessagesEvery(100);
        else if (s.call == PUMP)
            PumpMessages();
        else
            WaitSince(0);
        EXPECT_EQ(ProbeTicks.size(), s.pumps ? 1u : 0u) << s.name;
        EXPECT_EQ(LastPumpTick, s.stamp) << s.name;
        // Removed by hand: a pump would stamp the clock again.
        MSG probe;
        while (PeekMessageA(&probe, MainWindow, PROBE, PROBE, PM_REMOVE)) { }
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

TEST(Quit, EndsTheProcessInsideThePumpWithItsCode)
{
    // 7 is the quit message's own code; 98 would mean the message behind it
    // was dispatched, 99 that the pump returned.
    EXPECT_EQ(RunChild("host_quit_child.exe", "pump").exitCode, 7u);
    EXPECT_EQ(RunChild("host_quit_child.exe", "wait").exitCode, 7u);
    // Closing the window: destroy, quit with 0, Shutdown, which releases the
    // Surface and the text font and ends through the run time's exit.
    const ChildRun closed = RunChild("host_quit_child.exe", "close");
    EXPECT_EQ(closed.exitCode, 0u);
    EXPECT_EQ(closed.output, "closing, released");
}

} // namespace
