/*
 * Turns what the system tells the screensaver (command line, screen rectangles, pointer positions,
 * module path) into plain values, with no system calls of its own. Callers hold the state, such as
 * the PointerStart that PointerMovedAway fills on first use. LayOutFullScreen places the rectangle
 * that FitSurface computes, and ShrinkSurface serves the views that FitSurface makes smaller than
 * the Surface. Both ways to a script path end in LongPathForm.
 */
#include "saver/saver.h"

#include <algorithm>

#include "files/whole_file_names.h"
#include "sim/world.h"

namespace {

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr char LowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

constexpr SaverCommand QUIT_COMMAND = {SaverMode::QUIT, false, 0};

// The plain file calls take paths of fewer than 260 characters.
constexpr size_t PLAIN_PATH_LIMIT = 260;

} // namespace

SaverCommand ParseSaverCommand(std::string_view tail)
{
    std::string_view rest = SkipBlanks(tail);
    if (rest.empty())
        return {SaverMode::SETTINGS, false, 0};
    if (rest.size() < 2 || (rest[0] != '/' && rest[0] != '-'))
        return QUIT_COMMAND;
    const char letter = LowerCase(rest[1]);
    rest.remove_prefix(2);

    // A handle may not touch the letter: "/p:12" and "/p 12" go on, "/p12" quits.
    if (!rest.empty() && rest.front() == ':')
        rest.remove_prefix(1);
    else if (!rest.empty() && !IsBlank(rest.front()))
        return QUIT_COMMAND; // "/sx": not a switch of ours
    rest = SkipBlanks(rest);

    SaverCommand command = {SaverMode::QUIT, false, 0};
    uint64_t handle = 0;
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
        handle = handle * 10 + static_cast<uint64_t>(rest.front() - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the number
        // is: 4294967295 passes, 4294967296 quits.
        if (handle > UINT32_MAX)
            return QUIT_COMMAND;
        command.handleGiven = true;
        rest.remove_prefix(1);
    }
    if (!SkipBlanks(rest).empty())
        return QUIT_COMMAND;
    command.handle = static_cast<uint32_t>(handle);

    switch (letter) {
    case 's':
        command.mode = SaverMode::FULL_SCREEN;
        break;
    case 'p':
        // RunSaver takes a null parent as full screen, so a preview without a handle must quit
        // here.
        command.mode = command.handleGiven ? SaverMode::PREVIEW : SaverMode::QUIT;
        break;
    case 'c':
        command.mode = SaverMode::SETTINGS;
        break;
    default:
        return QUIT_COMMAND;
    }
    return command;
}

PixelRect FitSurface(int32_t clientWidth, int32_t clientHeight)
{
    if (clientWidth <= 0 || clientHeight <= 0)
        return {0, 0, 0, 0};
    // The tighter side decides: room for 3 Surfaces across but only 2 down gives factor 2. Factor
    // 0 means that at least one side is shorter than the Surface's.
    const int32_t factor = std::min(clientWidth / SURFACE_WIDTH, clientHeight / SURFACE_HEIGHT);
    int32_t width = SURFACE_WIDTH * factor;
    int32_t height = SURFACE_HEIGHT * factor;
    if (factor == 0) {
        // Shrunk along the side that is short of room; the other follows.
        if (int64_t{clientWidth} * SURFACE_HEIGHT <= int64_t{clientHeight} * SURFACE_WIDTH) {
            width = clientWidth;
            // Here clientWidth is below SURFACE_WIDTH, so the 32-bit product stays small. The
            // minimum of 1 keeps a very thin area from rounding to an empty picture.
            height = std::max<int32_t>(1, clientWidth * SURFACE_HEIGHT / SURFACE_WIDTH);
        } else {
            height = clientHeight;
            width = std::max<int32_t>(1, clientHeight * SURFACE_WIDTH / SURFACE_HEIGHT);
        }
    }
    return {(clientWidth - width) / 2, (clientHeight - height) / 2, width, height};
}

SaverLayout LayOutFullScreen(const PixelRect& virtualScreen, const PixelRect& primary)
{
    const PixelRect window = virtualScreen.width > 0 && virtualScreen.height > 0 ? virtualScreen : primary;
    PixelRect view = FitSurface(primary.width, primary.height);
    // From screen to client coordinates: with a monitor 1920 pixels wide left of the primary,
    // window.x is -1920 and the view moves 1920 to the right.
    view.x += primary.x - window.x;
    view.y += primary.y - window.y;
    return {window, view};
}

namespace {

// How much a cell tells in a shrunk picture; values outside the palette tell
// nothing.
constexpr int CellWeight(uint8_t cell)
{
    switch (cell) {
    case CELL_WALL:
        return 3;
    case CELL_GRAIN:
        return 2;
    case CELL_GRAIN_DARK:
        return 1;
    default:
        return 0;
    }
}

// The cells [first, end) of a side of size cells that pixel i of count covers:
// at least one, none shared with the next pixel.
constexpr void CoveredCells(int32_t i, int32_t count, int32_t size, int32_t& first, int32_t& end)
{
    // Rounding down spreads the remainder: 10 cells over 4 pixels give [0, 2), [2, 5), [5, 7) and
    // [7, 10).
    first = static_cast<int32_t>(int64_t{i} * size / count);
    end = std::max(first + 1, static_cast<int32_t>(int64_t{i + 1} * size / count));
}

} // namespace

// The picture needs height rows of stride bytes, with stride at least width; padding past width is
// left untouched. A zero width or height writes nothing and never reaches the division in
// CoveredCells.
void ShrinkSurface(const uint8_t* surface, int32_t width, int32_t height, int32_t stride, uint8_t* picture)
{
    for (int32_t py = 0; py < height; ++py) {
        int32_t top = 0;
        int32_t bottom = 0;
        CoveredCells(py, height, SURFACE_HEIGHT, top, bottom);
        for (int32_t px = 0; px < width; ++px) {
            int32_t left = 0;
            int32_t right = 0;
            CoveredCells(px, width, SURFACE_WIDTH, left, right);
            uint8_t shown = CELL_EMPTY;
            for (int32_t y = top; y < bottom; ++y) {
                for (int32_t x = left; x < right; ++x) {
                    const uint8_t cell = surface[CellIndex(x, y)];
                    // Strictly greater, so a value outside the palette, of weight 0, never
                    // replaces CELL_EMPTY.
                    if (CellWeight(cell) > CellWeight(shown))
                        shown = cell;
                }
            }
            picture[py * stride + px] = shown;
        }
    }
}

bool PointerMovedAway(PointerStart& start, int32_t x, int32_t y)
{
    if (!start.known) {
        start = {true, x, y};
        return false;
    }
    const int64_t dx = int64_t{x} - start.x;
    const int64_t dy = int64_t{y} - start.y;
    // Squared distances spare a root: with a slack of 4, a move of (4, 0) gives 16 and stays, (4,
    // 1) gives 17 and counts. The start is not updated, so slow drift adds up.
    return dx * dx + dy * dy > int64_t{SAVER_MOUSE_SLACK} * SAVER_MOUSE_SLACK;
}

std::wstring ScriptPathBeside(std::wstring_view modulePath)
{
    // Without the program's own path there is no script: the current folder
    // is the system's.
    if (modulePath.empty())
        return {};
    // The separator is kept, so "C:\Dir\korvel.scr" gives "C:\Dir\init.txt"; a path without one
    // gives the bare "init.txt".
    const size_t slash = modulePath.find_last_of(L"\\/");
    std::wstring path(
        slash == std::wstring_view::npos ? std::wstring_view() : modulePath.substr(0, slash + 1));
    path += L"init.txt";
    return LongPathForm(path);
}

std::wstring SaverScriptPath(std::wstring_view chosen, std::wstring_view modulePath)
{
    return chosen.empty() ? ScriptPathBeside(modulePath) : LongPathForm(std::wstring(chosen));
}

std::wstring LongPathForm(std::wstring path)
{
    // Only a backslash after the colon counts as full; "C:/" and "C:name" come back unchanged at
    // any length.
    const bool full = path.starts_with(L"\\\\") || (path.size() > 2 && path[1] == L':' && path[2] == L'\\');
    return path.size() < PLAIN_PATH_LIMIT || !full ? path : ExtendedPath(path);
}
