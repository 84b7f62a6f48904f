// A clock for tests of the frame services, linked in place of the program's.
// Set, it stands still at what the test last set, so that every stamp is
// exact and a wait ends only once the test moves the clock to its deadline.
// Run, it goes on with real time, and it can run late: from a given reading
// on it reads some milliseconds more, as a wait's clock reads whose sleep the
// platform ended late. Another thread may move it while the test's thread
// waits.
#pragma once

#include <cstdint>

// From now on the clock reads now, until it is set again.
void SetTestClock(uint32_t now);
// From now on the clock reads now plus the real milliseconds since this call;
// once that reaches lateFrom, late milliseconds more.
void RunTestClock(uint32_t now, uint32_t lateFrom = 0, uint32_t late = 0);
