// korvel.scr's rules, free of the platform: what its command line asks for,
// where its window lies and the Surface goes in it, which mouse moves end it
// and where its scene script lies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/geometry.h"

enum class SaverMode : uint8_t {
    SETTINGS, // "/c", with or without an owner, or no switch at all
    FULL_SCREEN, // "/s"
    PREVIEW, // "/p HWND": a child of that window
    QUIT, // anything else: end quietly
};

struct SaverCommand {
    SaverMode mode;
    bool handleGiven;
    uint32_t handle; // window handles carry 32 significant bits on every Windows
};

// Reads the command line after the program's name: a switch letter,
// case-insensitive, after "/" or "-", then optionally a window handle in
// decimal after a colon or blanks. A handle after "/s" is read and not used.
SaverCommand ParseSaverCommand(std::string_view tail);

// Where the Surface is drawn in a client area: the largest whole factor that
// fits, each cell a square of pixels, centred; in an area smaller than the
// Surface, shrunk to fit with its shape kept.
PixelRect FitSurface(int32_t clientWidth, int32_t clientHeight);

// The full-screen window, in screen coordinates, and where the Surface goes
// in its client area.
struct SaverLayout {
    PixelRect window;
    PixelRect view;
};

// The full-screen layout over a desktop: one window over the whole virtual
// screen, so that every monitor is covered and input on any of them reaches
// it, black but for the Surface fitted to the primary monitor where that
// lies in the window. The world is shown once: the copies to the window send
// only the cells that changed since the last copy of the same rectangle, so
// a second place a frame would make every copy whole, and a whole magnified
// copy costs about 12 times the idle animation at 4K. A virtual screen the
// system could not tell (empty) leaves the window over the primary alone.
SaverLayout LayOutFullScreen(const PixelRect& virtualScreen, const PixelRect& primary);

// The Surface shrunk into a width x height picture of cell values, rows
// stride bytes apart. Each pixel shows the most telling of the cells it
// covers, a wall over a grain over an empty cell, so that no one-cell wall
// and no lone grain drops out as it would from sampling.
void ShrinkSurface(const uint8_t* surface, int32_t width, int32_t height, int32_t stride, uint8_t* picture);

// A pointer may drift this many pixels from where it was at the start, in any
// direction, before the full-screen saver takes it for the user.
inline constexpr int32_t SAVER_MOUSE_SLACK = 4;

// Where the pointer was when the full-screen saver started, once known.
struct PointerStart {
    bool known;
    int32_t x;
    int32_t y;
};
// Whether the pointer now at (x, y) has moved past the slack from the start.
// When the system refused the start position, the first position known
// becomes the start.
bool PointerMovedAway(PointerStart& start, int32_t x, int32_t y);

// The scene script beside the program: "init.txt" in the folder of the
// module path given, none for an empty one. A path too long for the plain
// file calls gets the prefix that lifts their limit.
std::wstring ScriptPathBeside(std::wstring_view modulePath);

// The scene script that the screensaver draws: the one chosen in its
// settings (a full path, empty for none chosen), else the one beside the
// program. A chosen one that is gone draws nothing in its place.
std::wstring SaverScriptPath(std::wstring_view chosen, std::wstring_view modulePath);

// A full path as the file calls take it: one too long for the plain calls
// with the prefix that lifts their limit ("\\?\", or "\\?\UNC\" for a
// share); a shorter or relative one as it is. PlainPath of the file room
// gives it back as a user writes it.
std::wstring LongPathForm(std::wstring path);

// korvel.ini's section and key of the chosen script.
inline constexpr const wchar_t* SAVER_SECTION = L"Screensaver";
inline constexpr const wchar_t* SAVER_SCRIPT_KEY = L"script";
