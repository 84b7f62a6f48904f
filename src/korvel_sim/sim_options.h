// The platform-free parts of korvel-sim, the console companion that runs
// Korvel's world without a window: its command line, its exit codes, the
// progress line of a long run, which frames the animation pictures and the
// cells magnified for a picture. Tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"

// The animation shows every Kth frame. At Korvel's pace of 30 ms a frame,
// K = 2 gives about 15 pictures a second, which the eye takes as smooth
// flow, at half the file that every frame would make.
inline constexpr uint32_t GIF_EVERY_DEFAULT = 2;
static_assert(FRAME_PERIOD_MS % 10 == 0, "a GIF delay counts whole hundredths of a second");
// A GIF delay is a 16-bit count of hundredths of a second.
inline constexpr uint32_t GIF_EVERY_MAX = 65535 / (FRAME_PERIOD_MS / 10);

// The delay of each picture, in hundredths of a second: the time its K
// frames take in Korvel, 30 ms being 3 cs exactly (6 cs for K = 2).
constexpr uint16_t GifDelay(uint32_t every)
{
    return static_cast<uint16_t>(every * (FRAME_PERIOD_MS / 10));
}

// --scale: each cell of a picture a square of this many pixels a side, at
// most 8 (a 2688 x 3216 picture).
inline constexpr uint32_t SIM_SCALE_MAX = 8;

struct SimOptions {
    std::string script; // empty: "init.txt" in the current directory, as Korvel reads it
    bool seedGiven = false;
    uint32_t seed = 0;
    uint64_t frames = 0;
    std::string png; // empty: no picture
    std::string gif; // empty: no animation
    bool everyGiven = false;
    uint32_t every = GIF_EVERY_DEFAULT; // frames from one picture of the animation to the next
    bool scaleGiven = false;
    uint32_t scale = 1; // pixels a side of each cell in the pictures
    bool fromGiven = false;
    uint64_t from = 0; // frames before the animation's first picture
    bool lint = false;
    bool bench = false;
    bool help = false; // also -h and /?
    bool version = false;
};

// The exit codes, as command-line checkers have them: 0 clean, and the codes
// of errors kept as they were before --lint had findings of its own. An error
// wins over findings.
inline constexpr int SIM_EXIT_OK = 0;
inline constexpr int SIM_EXIT_IO = 1; // a file or the standard output could not be read or written
inline constexpr int SIM_EXIT_USAGE = 2; // no options, an unknown one, a bad value
inline constexpr int SIM_EXIT_FINDINGS = 3; // --lint had findings

extern const char* const SIM_USAGE;

// Fills options from argv[1..argc-1]. Returns SIM_EXIT_OK, or SIM_EXIT_USAGE
// with the message in error: one line, or the usage when there are no
// options at all.
int ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error);

// A whole decimal number of at most max, digits only. Returns false otherwise.
bool ParseDecimal(const char* text, uint64_t max, uint64_t& value);

// Whether the animation takes a picture of the world after done frames: the
// first after from frames, then after every that many.
bool GifPictureDue(uint64_t done, uint64_t from, uint32_t every);

// The cells of a width x height world as a picture of factor x factor
// pixels a cell, rows top-down, width x factor bytes each.
void MagnifyCells(
    const uint8_t* cells, int32_t width, int32_t height, uint32_t factor, std::vector<uint8_t>& picture);

// The progress line of a run on a console: nothing for a run expected to end
// within a few seconds, else a line about once a second, rewritten in place.
inline constexpr uint64_t PROGRESS_PERIOD_MS = 1000;
inline constexpr uint64_t PROGRESS_SHORT_RUN_MS = 3000;

struct SimProgress {
    uint64_t total = 0; // frames of the run
    uint64_t startMs = 0;
    uint64_t dueMs = 0; // no line before this
    size_t width = 0; // the console's columns; 0 unknown
    size_t shown = 0; // characters of the line on the screen, 0 none
};

void StartProgress(SimProgress& progress, uint64_t total, uint64_t nowMs, size_t width);
// After done frames at nowMs: true when a line is due, with the text to write
// in text (a carriage return, the line, blanks over the rest of the one before).
bool StepProgress(SimProgress& progress, uint64_t done, uint64_t nowMs, std::string& text);
// What takes the line off the screen, so that what follows starts on a clean
// line; empty when none was shown.
std::string EndProgress(const SimProgress& progress);
// "frame DONE of TOTAL (P %), R frames/s, T left", in at most columns
// characters: where it is longer, whole fields go, the rate first, then the
// frame count ("P %, T left"), then the time left; empty when not even the
// share fits.
std::string ProgressLine(uint64_t done, uint64_t total, uint64_t elapsedMs, size_t columns = SIZE_MAX);
