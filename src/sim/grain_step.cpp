// The grain step: gravity, sliding, spreading and the floor's roll to the
// right, all in place on the cells of the world.
#include "sim/grain_step.h"

#include "sim/world.h"

GrainRandom RandomState = RANDOM_START;

namespace {

constexpr int32_t ROW = SURFACE_WIDTH;
// Columns from here rightward are the lift channel, where gravity points up.
constexpr uint32_t LIFT_FIRST_COLUMN = 328;
// Indices above this, left of the lift, are the floor row (rows 396 to 400).
constexpr uint32_t FLOOR_ROW_START = 396 * SURFACE_WIDTH;

// Thresholds that the drawn values are compared with.
constexpr uint16_t RANDOM_FALL_ON = 0x4000;
constexpr uint16_t RANDOM_HALF = 0x8000;
constexpr uint16_t RANDOM_RISE = 0x2000;

} // namespace

uint16_t NextRandom()
{
    RandomState.value = static_cast<uint16_t>(RandomState.value + RandomState.increment + 1);
    RandomState.increment = static_cast<uint16_t>(RandomState.increment + 1 + RandomState.value);
    return RandomState.value;
}

// Where the grain in cell f goes; f itself when it stays.
static uint32_t NewPlace(const uint8_t* s, uint32_t f)
{
    const uint8_t left = s[f - 1];
    const uint8_t right = s[f + 1];
    int32_t ahead = ROW;
    if (f % SURFACE_WIDTH >= LIFT_FIRST_COLUMN) {
        ahead = -ROW;
    } else if (f > FLOOR_ROW_START && right == 0 && s[f + ROW] != 0) {
        // On the floor a grain that lies on something rolls right, and drops
        // down-right when it can.
        return s[f + ROW + 1] != 0 ? f + 1 : f + ROW + 1;
    }

    const uint32_t front = f + ahead;
    if (s[front] == 0) {
        if (s[front + ahead] == 0 || NextRandom() > RANDOM_FALL_ON)
            return front;
        const bool frontRightFree = s[front + 1] == 0;
        const bool frontLeftFree = s[front - 1] == 0;
        if (frontRightFree && !frontLeftFree)
            return front + 1;
        if (frontLeftFree && !frontRightFree)
            return front - 1;
        return front;
    }

    const bool behindFree = s[f - ahead] == 0;
    if (behindFree && left != 0 && right != 0 && NextRandom() > RANDOM_HALF)
        return f - ahead;
    if (behindFree && (left != 0 || right != 0) && NextRandom() < RANDOM_RISE)
        return f - ahead;
    if (left == 0 && right != 0)
        return f - 1;
    if (left != 0 && right == 0)
        return f + 1;
    if (left != 0)
        return f; // boxed in on both sides
    return NextRandom() > RANDOM_HALF ? f + 1 : f - 1;
}

void StepGrains(uint8_t* surface, uint32_t* grains, uint16_t count)
{
    for (uint32_t p = 0; p < count; ++p) {
        const uint32_t f = grains[p];
        // A grain buried in a wall leaves the wall standing when it moves out.
        const uint8_t behind = surface[f] == CELL_WALL ? CELL_WALL : CELL_EMPTY;
        const uint32_t to = NewPlace(surface, f);
        if (to == f)
            continue;
        surface[f] = behind;
        surface[to] = GrainShade(p, count);
        grains[p] = to;
    }
}
