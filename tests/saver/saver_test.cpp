// korvel.scr's rules: its command line, where its window and the Surface go,
// the pointer's slack, the shrunk picture and the script's path.
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "files/whole_file_names.h"
#include "saver/saver.h"
#include "sim/world.h"

namespace {

// One command line and the result expected of it. For QUIT rows only the mode is compared, so the
// handle columns of those rows say nothing about the parser.
struct CommandCase {
    const char* tail;
    SaverMode mode;
    // Tells a handle that was given from none: "/c" must yield false with handle 0, while
    // "/c:5678" must yield true with 5678.
    bool handleGiven;
    uint32_t handle;
};

TEST(SaverCommand, SwitchesHandlesAndEverythingElse)
{
    // A handle must fit 32 bits whole: 4294967295 is taken, and 4294967296, one more, must quit
    // and not wrap round to 0. A colon or blanks may stand before the number, but anything except
    // blanks after it voids the whole command, as in "12ab" or "1 2".
    const std::vector<CommandCase> cases = {
        {"", SaverMode::SETTINGS, false, 0},
        {"  \t ", SaverMode::SETTINGS, false, 0},
        {"/s", SaverMode::FULL_SCREEN, false, 0},
        {"/S", SaverMode::FULL_SCREEN, false, 0},
        {"-s", SaverMode::FULL_SCREEN, false, 0},
        {"  /s  ", SaverMode::FULL_SCREEN, false, 0},
        {"/s 1234", SaverMode::FULL_SCREEN, true, 1234},
        {"/p 1234", SaverMode::PREVIEW, true, 1234},
        {"/P:1234", SaverMode::PREVIEW, true, 1234},
        {"-p \t 99 ", SaverMode::PREVIEW, true, 99},
        {"/p 4294967295", SaverMode::PREVIEW, true, 4294967295u},
        {"/c", SaverMode::SETTINGS, false, 0},
        {"/c:", SaverMode::SETTINGS, false, 0},
        {"/c:5678", SaverMode::SETTINGS, true, 5678},
        {"-C 5678", SaverMode::SETTINGS, true, 5678},
        // The preview needs its parent.
        {"/p", SaverMode::QUIT, false, 0},
        {"/p:", SaverMode::QUIT, false, 0},
        // Handles that no window can have, or that are no number.
        {"/p 4294967296", SaverMode::QUIT, false, 0},
        {"/p 12ab", SaverMode::QUIT, false, 0},
        {"/p -5", SaverMode::QUIT, false, 0},
        {"/p 1 2", SaverMode::QUIT, false, 0},
        {"/c:x", SaverMode::QUIT, false, 0},
        // Switches that are not ours, or no switch at all.
        {"/a 1234", SaverMode::QUIT, false, 0},
        {"/x", SaverMode::QUIT, false, 0},
        {"/sx", SaverMode::QUIT, false, 0},
        {"/s /p 5", SaverMode::QUIT, false, 0},
        {"s", SaverMode::QUIT, false, 0},
        {"/", SaverMode::QUIT, false, 0},
        {"\"/s\"", SaverMode::QUIT, false, 0},
    };
    for (const CommandCase& c : cases) {
        const SaverCommand command = ParseSaverCommand(c.tail);
        EXPECT_EQ(command.mode, c.mode) << '"' << c.tail << '"';
        if (c.mode != SaverMode::QUIT) {
            EXPECT_EQ(command.handleGiven, c.handleGiven) << '"' << c.tail << '"';
            EXPECT_EQ(command.handle, c.handle) << '"' << c.tail << '"';
        }
    }
}

// The size of a client area and the place of the picture in it, in pixels from the area's top left
// corner.
struct FitCase {
    int32_t clientWidth;
    int32_t clientHeight;
    PixelRect view;
};

TEST(FitSurface, LargestWholeFactorCentredElseShrunkWithItsShape)
{
    // With a 336 x 402 Surface, 1280 x 1024 holds it 3 times across but only 2 times down, so the
    // factor is 2 and the view 672 x 804, at x (1280 - 672) / 2 = 304 and y (1024 - 804) / 2 =
    // 110. Too small an area shrinks it: at 152 x 112 the height is the limit and the width is 336
    // * 112 / 402 = 93, rounded down. The 1 x 1 row needs a width of at least 1, where rounding
    // down alone would give 0; a side of zero or less gives an empty view.
    const std::vector<FitCase> cases = {
        {1280, 1024, {304, 110, 672, 804}},
        {1920, 1080, {624, 138, 672, 804}},
        {3840, 2160, {1080, 75, 1680, 2010}},
        {1024, 1280, {8, 37, 1008, 1206}}, // a monitor turned upright
        {336, 402, {0, 0, 336, 402}},
        {671, 803, {167, 200, 336, 402}},
        {672, 804, {0, 0, 672, 804}},
        // The preview of the Windows 7 settings, and areas short in one side.
        {152, 112, {29, 0, 93, 112}},
        {335, 402, {0, 1, 335, 400}},
        {100, 900, {0, 390, 100, 119}},
        {1, 1, {0, 0, 1, 1}},
        {0, 402, {0, 0, 0, 0}},
        {-5, 10, {0, 0, 0, 0}},
    };
    for (const FitCase& c : cases) {
        const PixelRect view = FitSurface(c.clientWidth, c.clientHeight);
        // The arrays compare all four members at once. Their outer parentheses are needed, because
        // the macro would otherwise split its arguments at the commas inside the braces.
        EXPECT_EQ((std::array{view.x, view.y, view.width, view.height}),
            (std::array{c.view.x, c.view.y, c.view.width, c.view.height}))
            << c.clientWidth << " x " << c.clientHeight;
    }
}

// A desktop and the layout expected for it. Three of the rectangles are in desktop coordinates,
// where a monitor left of or above the primary has negative ones; view counts from the window's
// top left corner instead.
struct DesktopCase {
    const char* name;
    PixelRect virtualScreen;
    PixelRect primary;
    PixelRect window;
    PixelRect view;
};

TEST(LayOutFullScreen, EveryMonitorCoveredTheSurfaceOnThePrimaryInClientCoordinates)
{
    // The view is fitted to the primary monitor alone, then moved by the primary's offset from the
    // window's corner. With a second monitor on the left, the fit gives x 624 and the window
    // starts at -1280, so the view is at 624 + 1280 = 1904. An empty virtual screen makes the
    // primary the window.
    const std::vector<DesktopCase> cases = {
        {"one monitor", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {624, 138, 672, 804}},
        {"a second monitor on the left", {-1280, 0, 3200, 1080}, {0, 0, 1920, 1080}, {-1280, 0, 3200, 1080},
            {1904, 138, 672, 804}},
        {"one above", {0, -1080, 1920, 2104}, {0, 0, 1280, 1024}, {0, -1080, 1920, 2104},
            {304, 1190, 672, 804}},
        {"one on the right, the primary's place the window's", {0, 0, 3200, 1080}, {0, 0, 1280, 1024},
            {0, 0, 3200, 1080}, {304, 110, 672, 804}},
        {"a 4K primary, a smaller one left and higher", {-1920, -300, 5760, 2460}, {0, 0, 3840, 2160},
            {-1920, -300, 5760, 2460}, {3000, 375, 1680, 2010}},
        {"left and above at once", {-1920, -1024, 3200, 2048}, {0, 0, 1280, 1024}, {-1920, -1024, 3200, 2048},
            {2224, 1134, 672, 804}},
        {"a primary smaller than the Surface", {-1024, 0, 1344, 768}, {0, 0, 320, 240}, {-1024, 0, 1344, 768},
            {1084, 0, 200, 240}},
        {"a virtual screen the system did not tell", {0, 0, 0, 0}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024},
            {304, 110, 672, 804}},
    };
    for (const DesktopCase& c : cases) {
        const SaverLayout layout = LayOutFullScreen(c.virtualScreen, c.primary);
        EXPECT_EQ((std::array{layout.window.x, layout.window.y, layout.window.width, layout.window.height}),
            (std::array{c.window.x, c.window.y, c.window.width, c.window.height}))
            << c.name;
        EXPECT_EQ((std::array{layout.view.x, layout.view.y, layout.view.width, layout.view.height}),
            (std::array{c.view.x, c.view.y, c.view.width, c.view.height}))
            << c.name;
    }
}

// A reported pointer position, and whether it counts as the user moving away from the start.
struct PointerCase {
    int32_t x;
    int32_t y;
    bool away;
};

TEST(PointerMovedAway, FourPixelsAnyWayFromTheStartAreNotTheUser)
{
    PointerStart start = {true, 640, 512};
    // The limit is a straight-line distance of 4, not a limit on each axis: 2 and 3 pixels give 4
    // + 9 = 13, within 16, but 3 and 3 give 18 and count as away. In the last row y lies
    // 2147484160 pixels from the start, more than an int32_t holds, so the difference needs a
    // wider type.
    const std::vector<PointerCase> moves = {
        {640, 512, false}, // the move Windows sends as the window appears
        {644, 512, false},
        {640, 508, false},
        {638, 515, false},
        {643, 510, false},
        {645, 512, true},
        {640, 507, true},
        {643, 515, true},
        {637, 509, true},
        {INT32_MAX, INT32_MIN, true},
    };
    for (const PointerCase& move : moves)
        EXPECT_EQ(PointerMovedAway(start, move.x, move.y), move.away) << move.x << ", " << move.y;
    // A known start must stay put. If it followed the pointer, a slow drift in small steps would
    // never count as moving away.
    EXPECT_TRUE(start.known && start.x == 640 && start.y == 512);
}

TEST(PointerMovedAway, AnUnknownStartIsTheFirstPositionReported)
{
    // The first call must store 900, 700 in start and report no movement. The next two prove it:
    // 904 is 4 pixels from there and 905 is 5, while from 0, 0 both would be away.
    PointerStart start = {false, 0, 0};
    EXPECT_FALSE(PointerMovedAway(start, 900, 700));
    EXPECT_FALSE(PointerMovedAway(start, 904, 700));
    EXPECT_TRUE(PointerMovedAway(start, 905, 700));
}

using Cells = std::vector<uint8_t>;

// Returns the shrunk picture without gaps between its rows, so pixel x, y is at y * width + x. It
// starts out filled with 0xEE, which is no cell value, so a pixel that ShrinkSurface leaves
// unwritten fails the comparison.
Cells Shrink(const Cells& surface, int32_t width, int32_t height)
{
    Cells picture(static_cast<size_t>(width) * height, 0xEE);
    ShrinkSurface(surface.data(), width, height, width, picture.data());
    return picture;
}

TEST(ShrinkSurface, AtFullSizeEveryCellIsItsOwnPixel)
{
    Cells surface(SURFACE_CELLS);
    // The row number i / 336 shifts the pattern by one step per row. Without it all rows would be
    // alike, as 336 is a multiple of 4, and a mix-up of neighbouring rows would go unseen.
    for (size_t i = 0; i < surface.size(); ++i)
        surface[i] = static_cast<uint8_t>((i * 7 + i / 336) % 4);
    EXPECT_EQ(Shrink(surface, SURFACE_WIDTH, SURFACE_HEIGHT), surface);
}

TEST(ShrinkSurface, OneCellWallsAndALoneGrainSurviveThePreview)
{
    // At 93 pixels for 336 cells a pixel stands for about 3.6 columns, so taking a single cell for
    // each pixel could lose a wall or grain one cell wide.
    Cells surface(SURFACE_CELLS, CELL_EMPTY);
    for (int y = 0; y < SURFACE_HEIGHT; ++y)
        surface[CellIndex(150, y)] = CELL_WALL;
    for (int x = 0; x < SURFACE_WIDTH; ++x)
        surface[CellIndex(x, 59)] = CELL_WALL;
    surface[CellIndex(200, 300)] = CELL_GRAIN_DARK;

    const Cells picture = Shrink(surface, 93, 112);
    // A cell's pixel is its position scaled and rounded down: column 150 falls in pixel 41 and row
    // 59 in pixel row 16. The grain at 200, 300 falls in pixel 55, 83, clear of both walls.
    const int wallColumn = 150 * 93 / 336; // the pixel whose cells hold column 150
    const int wallRow = 59 * 112 / 402;
    for (int y = 0; y < 112; ++y) {
        for (int x = 0; x < 93; ++x) {
            const uint8_t expected = x == wallColumn || y == wallRow ? CELL_WALL
                : (x == 200 * 93 / 336 && y == 300 * 112 / 402)      ? CELL_GRAIN_DARK
                                                                     : CELL_EMPTY;
            // Stops at the first wrong pixel, as a shifted picture could otherwise report
            // thousands of the 10416.
            ASSERT_EQ(picture[y * 93 + x], expected) << x << ", " << y;
        }
    }
}

TEST(ShrinkSurface, WallOverGrainOverDarkGrainOverEmpty)
{
    // At half size each pixel shows a square of four cells; the top row of
    // each square holds the pair, the bottom row is empty.
    const std::vector<std::array<uint8_t, 3>> pairs = {
        {CELL_EMPTY, CELL_EMPTY, CELL_EMPTY}, {CELL_GRAIN_DARK, CELL_EMPTY, CELL_GRAIN_DARK},
        {CELL_GRAIN_DARK, CELL_GRAIN, CELL_GRAIN}, {CELL_GRAIN, CELL_WALL, CELL_WALL},
        {CELL_WALL, CELL_GRAIN_DARK, CELL_WALL},
        {7, CELL_GRAIN, CELL_GRAIN}, // a value outside the palette tells nothing
    };
    Cells surface(SURFACE_CELLS, CELL_EMPTY);
    // Pair i fills columns 2i and 2i + 1 of row 0, which at half size are the upper cells of pixel
    // i in the picture's first row.
    for (size_t i = 0; i < pairs.size(); ++i) {
        surface[CellIndex(static_cast<int>(2 * i), 0)] = pairs[i][0];
        surface[CellIndex(static_cast<int>(2 * i + 1), 0)] = pairs[i][1];
    }
    const Cells picture = Shrink(surface, SURFACE_WIDTH / 2, SURFACE_HEIGHT / 2);
    for (size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(picture[i], pairs[i][2]) << "pair " << i;
}

// A path given and the script path expected. In the SaverScriptPath test, module holds the script
// the user chose, not the program.
struct PathCase {
    std::wstring module;
    std::wstring script;
};

TEST(ScriptPathBeside, TheFolderOfTheProgramInAnyScriptAndLength)
{
    const std::wstring longFolder = L"C:\\" + std::wstring(250, L'a');
    const std::wstring share = L"\\\\server\\share\\" + std::wstring(240, L'b');
    // 259 characters in all: the plain calls still take it.
    const std::wstring longest = L"C:\\" + std::wstring(247, L'c');
    // The length of the result decides on the prefix, not that of the program's path: longest plus
    // "\korvel.scr" has 261 characters, but its script has 259 and stays plain. longFolder gives
    // 253 + 9 = 262 and takes the prefix. A share's two leading backslashes give way to the UNC
    // form, and a path that already has the prefix must not get a second one.
    const std::vector<PathCase> cases = {
        {L"C:\\Windows\\System32\\korvel.scr", L"C:\\Windows\\System32\\init.txt"},
        {L"D:\\Spiele\\Sanduhr ü テスト\\KORVEL.SCR", L"D:\\Spiele\\Sanduhr ü テスト\\init.txt"},
        {L"C:\\korvel.scr", L"C:\\init.txt"},
        {L"korvel.scr", L"init.txt"},
        {L"", L""},
        {longest + L"\\korvel.scr", longest + L"\\init.txt"},
        {longFolder + L"\\korvel.scr", L"\\\\?\\" + longFolder + L"\\init.txt"},
        {share + L"\\korvel.scr", L"\\\\?\\UNC\\server\\share\\" + std::wstring(240, L'b') + L"\\init.txt"},
        {L"\\\\?\\" + longFolder + L"\\korvel.scr", L"\\\\?\\" + longFolder + L"\\init.txt"},
    };
    // Guards the row built from longest, so that it stays exactly at the limit. The index 5 must
    // follow if rows are added above it.
    ASSERT_EQ(cases[5].script.size(), 259u);
    for (const PathCase& c : cases)
        EXPECT_TRUE(ScriptPathBeside(c.module) == c.script) << c.module.size() << " characters";
}

// The chosen script wins over the one beside the program, long paths take
// the prefix as the one beside does, and the settings show them without it.
TEST(SaverScriptPath, TheChosenScriptElseTheOneBeside)
{
    const std::wstring saver = L"C:\\Windows\\System32\\korvel.scr";
    const std::wstring longFolder = L"D:\\" + std::wstring(260, L'd');
    const std::wstring share = L"\\\\server\\share\\" + std::wstring(250, L'e') + L"\\s.txt";
    const std::vector<PathCase> cases = {
        {L"", L"C:\\Windows\\System32\\init.txt"},
        {L"D:\\Szenen\\Жук テスト.txt", L"D:\\Szenen\\Жук テスト.txt"},
        {longFolder + L"\\s.txt", L"\\\\?\\" + longFolder + L"\\s.txt"},
        {share, L"\\\\?\\UNC\\" + share.substr(2)},
    };
    for (const PathCase& c : cases) {
        const std::wstring path = SaverScriptPath(c.module, saver);
        EXPECT_TRUE(path == c.script) << c.module.size() << " characters";
        // PlainPath must undo the prefix exactly, for a share too, where the two leading
        // backslashes come back. With no choice made, the result is the path beside the program.
        EXPECT_TRUE(PlainPath(path) == (c.module.empty() ? L"C:\\Windows\\System32\\init.txt" : c.module));
    }
}

} // namespace
