// The frame services on a real message queue, with the test clock in place of
// the program's: waits from now and from the previous wait, the wrap of the
// counter, the pump interval, Present, and the quit message ending a pump.
#include <array>
#include <chrono>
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

// The clock reading at each dispatch of the probe message.
std::vector<uint32_t> ProbeTicks;

LRESULT Probe(HWND, UINT, WPARAM, LPARAM)
{
    ProbeTicks.push_back(TickCount());
    return 0;
}

bool ProbeQueued()
{
    MSG message;
    return PeekMessageA(&message, MainWindow, PROBE, PROBE, PM_NOREMOVE) != 0;
}

class Frame : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenKorvelWindow();
        AddMessageHandler(PROBE, Probe);
    }
    void SetUp() override
    {
        SetTestClock(1000000);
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
        uint32_t sinceLastWait; // the previous wait ended this long ago
    };
    constexpr Case cases[] = {
        {"-30, 40 ms after the previous wait", -30, 40},
        {"-30, the very first: the counter's whole run has passed", -30, 1000000},
        {"0", 0, 0},
    };
    for (const Case& c : cases) {
        LastWaitTick = TickCount() - c.sinceLastWait;
        if (c.sinceLastWait == 1000000)
            LastWaitTick = 0;
        PostMessageA(MainWindow, PROBE, 0, 0);
        PaletteChangePending = 1;
        const uint32_t before = TickCount();
        WaitSince(c.ms);
        EXPECT_TRUE(ProbeTicks.empty()) << c.name;
        EXPECT_TRUE(ProbeQueued()) << c.name;
        // It still realizes the noted palette change and stamps both ticks.
        EXPECT_EQ(PaletteChangePending, 0) << c.name;
        EXPECT_EQ(LastWaitTick, LastPumpTick) << c.name;
        EXPECT_LT(Elapsed(LastWaitTick, before), 5u) << c.name;
        PumpMessages();
        ProbeTicks.clear();
    }
}

TEST_F(Frame, WaitFromThePreviousWaitHandlesMessagesAsTheyArrive)
{
    const uint32_t base = TickCount() - 10;
    LastWaitTick = base;
    PostMessageA(MainWindow, PROBE, 0, 0); // pending before the wait
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostMessageA(MainWindow, PROBE, 0, 0);
    });
    WaitSince(-30);
    poster.join();
    EXPECT_GE(Elapsed(LastWaitTick, base), 30u);
    EXPECT_EQ(LastPumpTick, LastWaitTick);
    ASSERT_EQ(ProbeTicks.size(), 2u);
    // Both were handled inside the wait, the second one as it came, not when
    // the time ran out.
    EXPECT_LT(Elapsed(ProbeTicks[0], base), 15u);
    EXPECT_LT(Elapsed(ProbeTicks[1], base), 28u);
}

TEST_F(Frame, WaitFromNowAcrossTheWrapOfTheCounter)
{
    struct Case {
        const char* name;
        int32_t ms;
        uint32_t clock;        // what the clock reads at the call
        uint32_t lastWaitTick;
        uint32_t start;        // what the wait counts from
        uint32_t interval;
    };
    constexpr Case cases[] = {
        {"25 from now", 25, 5000, 4000, 5000, 25},
        {"30 from just before the wrap", 30, 0xFFFFFFF0u, 4000, 0xFFFFFFF0u, 30},
        {"-30, 10 ms after a wait just before the wrap", -30, 0xFFFFFFFCu, 0xFFFFFFF2u, 0xFFFFFFF2u, 30},
    };
    for (const Case& c : cases) {
        SetTestClock(c.clock);
        LastWaitTick = c.lastWaitTick;
        PostMessageA(MainWindow, PROBE, 0, 0);
        WaitSince(c.ms);
        const uint32_t waited = Elapsed(LastWaitTick, c.start);
        EXPECT_GE(waited, c.interval) << c.name;
        EXPECT_LT(waited, c.interval + 1000) << c.name; // a wrong sum waits ~49 days or not at all
        EXPECT_EQ(ProbeTicks.size(), 1u) << c.name;
        ProbeTicks.clear();
    }
}

TEST_F(Frame, PumpEveryIntervalFromTheLastStamp)
{
    struct Case {
        const char* name;
        bool neverPumped;
        uint32_t sinceLastPump;
        bool pumps;
    };
    constexpr Case cases[] = {
        {"the first call of the run", true, 0, true},
        {"50 ms after the last pump", false, 50, false},
        {"100 ms after the last pump", false, 100, true},
    };
    for (const Case& c : cases) {
        LastPumpTick = c.neverPumped ? 0 : TickCount() - c.sinceLastPump;
        const uint32_t before = LastPumpTick;
        PostMessageA(MainWindow, PROBE, 0, 0);
        PumpMessagesEvery(100);
        EXPECT_EQ(ProbeTicks.size(), c.pumps ? 1u : 0u) << c.name;
        EXPECT_EQ(LastPumpTick != before, c.pumps) << c.name;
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
                wrong += (pixels[y * SURFACE_WIDTH + x] & 0xFFFFFF) != (x < c.width && y < c.height ? copied : MARK);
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
    if (!CreateProcessA(child.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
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
