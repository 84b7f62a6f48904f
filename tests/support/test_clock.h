// A clock for tests of the frame services, linked in place of the program's:
// it stands still at what the test last set, so that every stamp is exact and
// a wait ends only once the test moves the clock to its deadline. Another
// thread may move it while the test's thread waits.
#pragma once

#include <cstdint>

// From now on the clock reads now, until it is set again.
void SetTestClock(uint32_t now);
