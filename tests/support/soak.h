// The soak's checks and its random doodles, platform-free, shared by the run
// of the real program's frames and doodle handlers under Wine and the native
// run of the grain step on cells under the sanitizers.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "host/mouse_point.h"
#include "sim/reservoir.h"
#include "sim/world.h"

namespace soak {

// Frames of a run: the short form by default, KORVEL_SOAK_FRAMES for more.
inline uint64_t Frames(uint64_t shortForm)
{
    const char* text = std::getenv("KORVEL_SOAK_FRAMES");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : shortForm;
}

// What is wrong with the world, or an empty text: every border cell must be
// wall, every listed grain inside it, and the count what the reservoir holds.
inline std::string Fault(const uint8_t* cells, const uint32_t* grains, uint16_t count)
{
    for (int x = 0; x < SURFACE_WIDTH; ++x)
        if (cells[CellIndex(x, 0)] != CELL_WALL || cells[CellIndex(x, SURFACE_HEIGHT - 1)] != CELL_WALL)
            return "the border is open in column " + std::to_string(x);
    for (int y = 0; y < SURFACE_HEIGHT; ++y)
        if (cells[CellIndex(0, y)] != CELL_WALL || cells[CellIndex(SURFACE_WIDTH - 1, y)] != CELL_WALL)
            return "the border is open in row " + std::to_string(y);
    if (count != RESERVOIR_GRAINS)
        return "GrainCount is " + std::to_string(count);
    for (uint16_t k = 0; k < count; ++k) {
        const uint32_t x = grains[k] % SURFACE_WIDTH, y = grains[k] / SURFACE_WIDTH;
        if (x < 1 || x > 334 || y < 1 || y > 400)
            return "grain " + std::to_string(k) + " is at (" + std::to_string(x) + ", " + std::to_string(y) +
                ")";
    }
    return "";
}

// A drag of the mouse: pen or eraser, a size choice of the menu (0..2), a
// start and up to five moves. Points reach 20 cells past every edge, as a
// captured drag outside the window does.
struct Stroke {
    bool pen;
    int32_t size;
    int moves;
    std::array<Point, 6> points;
};

inline Stroke RandomStroke(std::mt19937& random)
{
    constexpr int32_t MARGIN = 20;
    auto anywhere = [&](int32_t extent) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(extent + 2 * MARGIN)) - MARGIN;
    };
    Stroke stroke;
    stroke.pen = random() % 2 == 0;
    stroke.size = static_cast<int32_t>(random() % 3);
    stroke.moves = 1 + static_cast<int>(random() % 5);
    stroke.points[0] = {anywhere(SURFACE_WIDTH), anywhere(SURFACE_HEIGHT)};
    for (int i = 1; i <= stroke.moves; ++i) {
        // Mostly short moves, as a hand drags; now and then across the world.
        if (random() % 4 == 0) {
            stroke.points[i] = {anywhere(SURFACE_WIDTH), anywhere(SURFACE_HEIGHT)};
        } else {
            const Point from = stroke.points[i - 1];
            stroke.points[i] = {from.x + static_cast<int32_t>(random() % 61) - 30,
                from.y + static_cast<int32_t>(random() % 61) - 30};
        }
    }
    return stroke;
}

// Frames until the next stroke: every few frames.
inline uint64_t FramesToNextStroke(std::mt19937& random)
{
    return 1 + random() % 8;
}

} // namespace soak
