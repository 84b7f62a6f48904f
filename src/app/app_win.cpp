// The world that korvel.exe, the screensaver and korvel-sim share: the
// palette, the scene and the gate, drawn through the primitives into the
// Surface, and the frame's work on it.
#include "app/app.h"

#include <array>

#include "app/script_run.h"
#include "draw/primitives_win.h"
#include "sim/gate.h"
#include "sim/grain_step.h"
#include "sim/reservoir.h"
#include "sim/world.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

// Palette index i holds the colour of cell value i.
constexpr std::array<COLORREF, 4> APP_COLOURS = {
    0x000000, // CELL_EMPTY: black
    0x00FF00, // CELL_WALL: green
    0xFFFF00, // CELL_GRAIN: (0, 255, 255)
    0xFFA000, // CELL_GRAIN_DARK: (0, 160, 255)
};

enum class SceneShape : uint8_t { BOX, LINE };
struct SceneFigure {
    SceneShape shape;
    int32_t x1, y1, x2, y2;
    int32_t style; // for boxes
    int colour; // palette index
};
// In this order: later figures draw over earlier ones (the inlet cuts the
// reservoir's right wall open).
constexpr std::array<SceneFigure, 6> SCENE = {{
    {SceneShape::BOX, 0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, DRAW_OUTLINE | DRAW_FILL, CELL_EMPTY},
    {SceneShape::BOX, 0, 2, 312, 60, DRAW_OUTLINE, CELL_WALL}, // reservoir
    {SceneShape::LINE, 329, 1, 336, 6, 0, CELL_WALL}, // deflector
    {SceneShape::LINE, 311, 2, 311, 18, 0, CELL_EMPTY}, // inlet
    {SceneShape::LINE, 311, 18, 327, 10, 0, CELL_WALL}, // chute
    {SceneShape::LINE, 327, 10, 327, 396, 0, CELL_WALL}, // lift wall
}};

} // namespace

void BuildPalette()
{
    BeginPalette();
    for (const COLORREF colour : APP_COLOURS)
        AddPaletteColor(colour);
    EndPalette();
}

void BuildScene()
{
    for (const SceneFigure& figure : SCENE) {
        const COLORREF colour = PaletteColor(figure.colour);
        if (figure.shape == SceneShape::BOX)
            DrawBox(figure.x1, figure.y1, figure.x2, figure.y2, figure.style, colour);
        else
            DrawLine(figure.x1, figure.y1, figure.x2, figure.y2, colour);
    }
}

void DrawBorder()
{
    DrawBox(0, 0, SURFACE_WIDTH, SURFACE_HEIGHT, DRAW_OUTLINE, PaletteColor(CELL_WALL));
}

void CloseGate()
{
    DrawLine(0, GATE_ROW, GATE_END, GATE_ROW, PaletteColor(CELL_WALL));
}

void OpenGate()
{
    const GatePattern pattern = ChooseGatePattern();
    const COLORREF empty = PaletteColor(CELL_EMPTY);
    for (int i = 0; i < pattern.count; ++i) {
        const GateStroke& stroke = pattern.strokes[i];
        if (stroke.kind == GateDraw::PIXEL)
            DrawPixel(stroke.x1, GATE_ROW, empty);
        else
            DrawLine(stroke.x1, GATE_ROW, stroke.x2, GATE_ROW, empty);
    }
}

void TickGateClock()
{
    const GateAction due = GateDue();
    if (due == GateAction::CLOSE)
        CloseGate();
    else if (due == GateAction::OPEN)
        OpenGate();
    AdvanceGateClock(due);
}

void AdvanceFrame()
{
    StepGrains(Surface, GrainList.data(), GrainCount);
    TickGateClock();
}

void BuildWorld(uint32_t seed)
{
    // From here the window shows the Surface only through Present.
    SetMirrorToWindow(0);
    BuildPalette();
    ResetWorld(seed);
}

void ResetWorld(uint32_t seed)
{
    GateClock = GATE_CLOCK_START;
    RandomState = RANDOM_START;
    SeedGateRandom(seed);
    BuildScene();
    GrainCount = FillReservoir(Surface, GrainList.data());
    LoadSceneScript();
    // After the script, so that no script can open the border.
    DrawBorder();
}
