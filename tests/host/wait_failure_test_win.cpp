// Waits that the system refuses, as Windows 7 refuses a wake mask with bits of
// Windows 8: the wait for input fails at once, every time. This program links
// such a wait in place of the program's own and runs the real clock, the real
// window procedure and the real frame and queue waits on top of it; a wait
// loop that does not sleep after a failure calls it thousands of times.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/clock.h"
#include "host/frame.h"
#include "host/input_wait_win.h"
#include "host/window_win.h"
#include "support/korvel_window_win.h"
#include "surface/surface_win.h"

namespace {

int FailedWaits = 0;
// When the count of failed waits reaches this, the wait posts Input first.
int PostOnWait = 0;
struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
Posted Input = {};

} // namespace

// Found before the program's own unit, which is then never linked.
DWORD WaitForInput(DWORD)
{
    if (++FailedWaits == PostOnWait)
        PostMessageA(MainWindow, Input.message, Input.wParam, Input.lParam);
    return WAIT_FAILED;
}

namespace {

constexpr UINT PROBE = WM_APP + 7;
uint32_t ProbeTick = 0;

LRESULT Probe(HWND, UINT, WPARAM, LPARAM)
{
    ProbeTick = TickCount();
    return 0;
}

class FailedWait : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenKorvelWindow();
        AddMessageHandler(PROBE, Probe);
    }
    void SetUp() override
    {
        PumpMessages();
        ClearKeys();
        ClearClicks();
        FailedWaits = 0;
        PostOnWait = 0;
    }
};

TEST_F(FailedWait, TheWakeMaskHoldsOnlyWhatWindows7Knows)
{
    // Wine takes Windows 8's mask too, so only its value shows the fault: all
    // of Windows 7's QS_ALLINPUT (QS_KEY to QS_HOTKEY, and QS_RAWINPUT), no
    // QS_TOUCH (0x800) or QS_POINTER (0x1000).
    EXPECT_EQ(INPUT_WAKE_MASK, 0x04FFu);
}

TEST_F(FailedWait, FrameWaitSleepsOutItsTimeAndStillHandlesMessages)
{
    constexpr int32_t WAIT_MS = 60;
    Input = {PROBE, 0, 0};
    PostOnWait = 1;
    ProbeTick = 0;
    const uint32_t start = TickCount();
    WaitSince(WAIT_MS);
    const uint32_t end = TickCount();
    EXPECT_GE(end - start, static_cast<uint32_t>(WAIT_MS));
    // In slices of FAILED_WAIT_SLEEP_MS: a few failed waits, not thousands.
    EXPECT_GE(FailedWaits, 1);
    EXPECT_LE(FailedWaits, 2 * WAIT_MS / static_cast<int>(FAILED_WAIT_SLEEP_MS));
    // The message that arrived during the first sleep was handled inside the
    // wait, before its time was up, not left for the next pump.
    EXPECT_NE(ProbeTick, 0u);
    EXPECT_LT(ProbeTick - start, static_cast<uint32_t>(WAIT_MS));
    EXPECT_GE(LastWaitTick - start, static_cast<uint32_t>(WAIT_MS));
}

TEST_F(FailedWait, KeyAndClickWaitsSleepBetweenFailedWaits)
{
    struct Case {
        const char* name;
        Posted input;
        int (*wait)();
        int expected;
    };
    const Case cases[] = {
        {"WaitKey", {WM_CHAR, 'q', 0}, [] { return WaitKey(); }, 'q'},
        {"WaitClick", {WM_LBUTTONDOWN, 0, MAKELPARAM(12, 34)}, [] { return WaitClick().y; }, 34},
    };
    for (const Case& c : cases) {
        FailedWaits = 0;
        Input = c.input;
        // The input comes with the fourth failed wait: three sleeps before it.
        PostOnWait = 4;
        const uint32_t start = TickCount();
        EXPECT_EQ(c.wait(), c.expected) << c.name;
        EXPECT_EQ(FailedWaits, 4) << c.name;
        EXPECT_GE(TickCount() - start, 2 * FAILED_WAIT_SLEEP_MS) << c.name;
    }
}

} // namespace
