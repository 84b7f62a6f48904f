// The soak: the world that korvel-sim and korvel.exe build, run frame after
// frame with a seeded gate while random pen and eraser strokes of every size
// go through the real doodle handlers, drawn by real GDI into the WinG
// Surface, and now and then some are taken back again. After every stroke's
// move, every undo and every frame the border is whole and every grain is
// inside it; after an undo no more cells show grains than there are grains.
// KORVEL_SOAK_FRAMES sets the length of the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <windows.h>

#include "app/app.h"
#include "sim/reservoir.h"
#include "support/soak.h"
#include "surface/surface_win.h"
#include "ui/doodle_win.h"
#include "ui/undo_history.h"

namespace {

constexpr uint64_t SHORT_FORM_FRAMES = 10000;

LPARAM MouseAt(Point point)
{
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

// One drag as the window procedure hands it to the handlers: button down,
// the moves, button up. Returns the first fault after a move, or "".
std::string Doodle(const soak::Stroke& stroke)
{
    const UINT down = stroke.pen ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    (stroke.pen ? PenSizeChoice : EraserSizeChoice) = stroke.size;
    (stroke.pen ? OnLeftButtonDown : OnRightButtonDown)(MainWindow, down, 0, MouseAt(stroke.points[0]));
    std::string fault;
    for (int i = 1; i <= stroke.moves && fault.empty(); ++i) {
        OnMouseMove(MainWindow, WM_MOUSEMOVE, 0, MouseAt(stroke.points[i]));
        fault = soak::Fault(Surface, GrainList.data(), GrainCount);
    }
    (stroke.pen ? OnLeftButtonUp : OnRightButtonUp)(
        MainWindow, down + 1, 0, MouseAt(stroke.points[stroke.moves]));
    return fault;
}

// An undo's own check: the grains it brought back took hidden entries.
std::string TooManyGrains()
{
    GdiFlush();
    const auto shown = std::count_if(Surface, Surface + SURFACE_CELLS,
        [](uint8_t cell) { return cell == CELL_GRAIN || cell == CELL_GRAIN_DARK; });
    return shown > GrainCount ? std::to_string(shown) + " cells show grains" : "";
}

TEST(Soak, TheBorderAndTheGrainsHoldThroughFramesAndDoodles)
{
    // No window, as korvel-sim runs: the Surface alone.
    ASSERT_EQ(CreateSurface(), 0);
    BuildWorld(20240601);
    DoodleEnabled = 1;
    ASSERT_EQ(soak::Fault(Surface, GrainList.data(), GrainCount), "");

    std::mt19937 random(7);
    const uint64_t frames = soak::Frames(SHORT_FORM_FRAMES);
    uint64_t nextStroke = soak::FramesToNextStroke(random);
    uint64_t strokes = 0;
    uint64_t strokesThatDrew = 0;
    uint64_t undos = 0;
    std::vector<uint8_t> before(SURFACE_CELLS);
    const DWORD start = GetTickCount();
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        AdvanceFrame();
        std::string fault = soak::Fault(Surface, GrainList.data(), GrainCount);
        ASSERT_EQ(fault, "") << "after the grain step and gate of frame " << frame;
        if (frame == nextStroke) {
            const soak::Stroke stroke = soak::RandomStroke(random);
            std::memcpy(before.data(), Surface, SURFACE_CELLS);
            fault = Doodle(stroke);
            ASSERT_EQ(fault, "") << "after stroke " << strokes << " in frame " << frame;
            ++strokes;
            strokesThatDrew += std::memcmp(before.data(), Surface, SURFACE_CELLS) != 0 ? 1 : 0;
            for (uint32_t undo = random() % 8; undo < 3 && CanUndo(); ++undo) {
                UndoLastStroke();
                ++undos;
                ASSERT_EQ(soak::Fault(Surface, GrainList.data(), GrainCount) + TooManyGrains(), "")
                    << "after an undo in frame " << frame;
            }
            nextStroke += soak::FramesToNextStroke(random);
        }
    }
    std::printf("soak: %llu frames, %llu strokes (%llu changed cells), %llu undone, %.1f s\n",
        static_cast<unsigned long long>(frames), static_cast<unsigned long long>(strokes),
        static_cast<unsigned long long>(strokesThatDrew), static_cast<unsigned long long>(undos),
        (GetTickCount() - start) / 1000.0);
    // Strokes wholly off the Surface, or over cells that already hold what
    // they draw, change nothing; most must draw, or the soak proved little.
    EXPECT_GT(strokesThatDrew, strokes * 3 / 4);
}

} // namespace
