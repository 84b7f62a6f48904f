// What changed in an 8-bit picture since the copy last sent to the screen,
// found by comparing it with a record of that copy and gathered into a few
// rectangles (the dirty rectangles), so that a frame sends only those. Free of the platform: the
// window's copy, the screensaver's magnified and shrunk copies and the
// benchmarks all use it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/geometry.h"

// The picture is compared in tiles of this many cells a side, the unit of
// what is sent. Small tiles send fewer unchanged cells; larger ones give
// fewer and larger rectangles (bench/picture_changes_bench.cpp).
inline constexpr int32_t CHANGE_TILE = 8;
// More rectangles than this in a frame cost more in copy calls than sending
// some unchanged cells with them: the list is then merged down to it.
inline constexpr int32_t MAX_CHANGE_RECTS = 64;

// The record of what was last sent of a picture of a given size.
struct SentPicture {
    // False until the first copy, and whenever the screen may no longer show
    // what was sent: the next copy is then whole.
    bool known = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> cells; // width x height, rows packed
};

// Lists in changes what must be sent of the width x height picture, whose rows
// lie stride bytes apart, for the screen to show it, and records the picture
// as sent. A record that is not known, or of another size, gives one
// rectangle, the whole picture; an unchanged picture gives none. The
// rectangles do not overlap, cover every changed cell and number at most
// MAX_CHANGE_RECTS; changes keeps its room from one frame to the next.
void FindChanges(const uint8_t* picture, int32_t stride, int32_t width, int32_t height, SentPicture& sent,
    std::vector<CellRect>& changes);

// The screen may no longer show what was sent: the next copy is whole.
void ForgetSent(SentPicture& sent);

// What one more copy call costs, in pixels that the call could move instead
// when they are already in the display's format: measured under Wine, sending
// a frame's few dozen rectangles one to one cost more than sending their
// bounding box (bench/measure_korvel.py), while magnified five times the
// rectangles cost an eighth of the box.
inline constexpr int64_t PIXELS_PER_CALL = 4096;

// Replaces the rectangles by their bounding box when the unchanged cells that
// the box adds cost less to send than the calls it saves, each cell being
// pixelsPerCell pixels on the screen. For a copy that can send any cell
// again, since what it sends from is up to date everywhere.
void JoinWhenCheaper(std::vector<CellRect>& rects, int64_t pixelsPerCell);
