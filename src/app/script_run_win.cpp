// Running the scene script: each accepted line becomes one drawing call into
// the Surface, or a new pen width for the lines after it.
#include "app/script_run.h"

#include <cstdio>

#include "draw/primitives_win.h"
#include "host/clock.h"
#include "host/frame.h"
#include "host/pacing.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

const char* ScriptFileName = "init.txt";
const wchar_t* ScriptFilePath = nullptr;

namespace {

// A long script must leave no window blank and deaf: between two lines, this
// often, the window is shown what is drawn so far and its messages are
// handled. It can be moved, and a close ends the program there, as between
// two frames. korvel-sim has no window and reads on.
constexpr uint32_t SCRIPT_ANSWER_MS = 30;

void KeepWindowAnswering()
{
    if (MainWindow == nullptr || !PumpDue(LastPumpTick, TickCount(), SCRIPT_ANSWER_MS))
        return;
    Present();
    PumpMessages();
}

} // namespace

int32_t LoadSceneScript()
{
    // Binary: the reader takes the marks, line ends and Ctrl-Z itself, as
    // korvel-sim's lint does, rather than the run time's text mode.
    std::FILE* file =
        ScriptFilePath != nullptr ? _wfopen(ScriptFilePath, L"rb") : std::fopen(ScriptFileName, "rb");
    if (file == nullptr)
        return 0;
    ScriptReader reader;
    StartScriptReader(reader, file);
    ScriptPiece piece;
    ScriptLine line = {};
    while (ReadScriptPiece(reader, piece)) {
        const int32_t count = ParseScriptLine(piece.data(), line);
        if (count >= 1)
            RunScriptCommand(line, count);
        KeepWindowAnswering();
    }
    std::fclose(file);
    SetPenWidth(0);
    return 1;
}

void RunScriptCommand(const ScriptLine& line, int32_t count)
{
    if (CheckScriptCommand(line, count) != ScriptVerdict::RUNS)
        return;
    const auto& f = line.field;
    if (f[0] == SCRIPT_PENWIDTH) {
        SetPenWidth(f[1]);
        return;
    }
    const COLORREF colour = PaletteColor(f[5]);
    switch (f[0]) {
    case SCRIPT_LINE:
        DrawLine(f[1], f[2], f[3], f[4], colour);
        break;
    case SCRIPT_BOX:
        DrawBox(f[1], f[2], f[3], f[4], DRAW_OUTLINE, colour);
        break;
    case SCRIPT_FILLBOX:
        DrawBox(f[1], f[2], f[3], f[4], DRAW_FILL, colour);
        break;
    case SCRIPT_ELLIPSE:
        DrawEllipse(f[1], f[2], f[3], f[4], DRAW_OUTLINE, colour);
        break;
    case SCRIPT_FILLELLIPSE:
        DrawEllipse(f[1], f[2], f[3], f[4], DRAW_FILL, colour);
        break;
    }
}
