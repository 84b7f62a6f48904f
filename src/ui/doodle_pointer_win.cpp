// The doodle's pointer, drawn as a monochrome cursor: white lines with black
// beside them, so that it shows on the black of empty cells and on the
// colours of walls and grains alike.
#include "ui/doodle_pointer_win.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "surface/surface_win.h"

namespace {

// A ring narrower than this would cover the dot on the point.
constexpr int32_t RING_LEAST = 4;
constexpr int32_t CROSS_ARM = 5;
constexpr int DEFAULT_SIDE = 32;

enum Shade : uint8_t { CLEAR, BLACK, WHITE };

// The pointers made so far, by the ring's diameter (0: the cross); each is
// made once and kept for the run, as the pen and the eraser take turns.
constexpr int32_t MOST_KEPT = 64;
std::array<HCURSOR, MOST_KEPT> Made = {};

struct Picture {
    int side;
    std::vector<uint8_t> pixels;
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y * side + x)]; }
};

void DrawRing(Picture& picture, int centre, double radius)
{
    for (int y = 0; y < picture.side; ++y) {
        for (int x = 0; x < picture.side; ++x) {
            const double off = std::hypot(x - centre, y - centre) - radius;
            if (std::abs(off) <= 0.5)
                picture.at(x, y) = WHITE;
            else if (std::abs(off) <= 1.5)
                picture.at(x, y) = BLACK;
        }
    }
    picture.at(centre, centre) = WHITE;
}

void DrawCross(Picture& picture, int centre)
{
    for (int k = -CROSS_ARM - 1; k <= CROSS_ARM + 1; ++k)
        for (int side = -1; side <= 1; ++side) {
            picture.at(centre + k, centre + side) = BLACK;
            picture.at(centre + side, centre + k) = BLACK;
        }
    for (int k = -CROSS_ARM; k <= CROSS_ARM; ++k) {
        picture.at(centre + k, centre) = WHITE;
        picture.at(centre, centre + k) = WHITE;
    }
}

// The AND and XOR planes of a monochrome cursor, rows padded to 16 bits:
// clear keeps the screen (1, 0), black is (0, 0), white (0, 1).
HCURSOR MakeCursor(const Picture& picture, int centre)
{
    const int rowBytes = (picture.side + 15) / 16 * 2;
    std::vector<uint8_t> keep(static_cast<size_t>(rowBytes * picture.side), 0);
    std::vector<uint8_t> flip(keep.size(), 0);
    for (int y = 0; y < picture.side; ++y) {
        for (int x = 0; x < picture.side; ++x) {
            const uint8_t shade = picture.pixels[static_cast<size_t>(y * picture.side + x)];
            const size_t byte = static_cast<size_t>(y * rowBytes + x / 8);
            const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (shade == CLEAR)
                keep[byte] |= bit;
            if (shade == WHITE)
                flip[byte] |= bit;
        }
    }
    return CreateCursor(AppInstance, centre, centre, picture.side, picture.side, keep.data(), flip.data());
}

} // namespace

void ShowStrokePointer(int32_t diameter)
{
    const int metric = std::min(GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR));
    Picture picture = {metric > 0 ? metric : DEFAULT_SIDE, {}};
    const int centre = picture.side / 2;
    // The ring and its black edge stay inside the cursor.
    const int32_t ring = diameter < RING_LEAST ? 0 : std::min({diameter, 2 * (centre - 3), MOST_KEPT - 1});
    HCURSOR& kept = Made[static_cast<size_t>(ring)];
    if (kept == nullptr) {
        picture.pixels.assign(static_cast<size_t>(picture.side * picture.side), CLEAR);
        if (ring > 0)
            DrawRing(picture, centre, ring / 2.0);
        else
            DrawCross(picture, centre);
        kept = MakeCursor(picture, centre);
    }
    SetCursor(kept != nullptr ? kept : LoadCursorA(nullptr, IDC_CROSS));
}
