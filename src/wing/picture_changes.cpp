#include "wing/picture_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

static_assert(CHANGE_TILE % 8 == 0, "rows are compared eight cells at a time");

// Per band of CHANGE_TILE rows, one flag a tile column: the tile changed.
std::vector<uint8_t> ChangedTiles;

int32_t TilesAcross(int32_t width)
{
    return (width + CHANGE_TILE - 1) / CHANGE_TILE;
}

// Compares the picture with the record, flags the tiles that differ and
// brings the record up to date.
void CompareAndRecord(const uint8_t* picture, int32_t stride, SentPicture& sent)
{
    const int32_t across = TilesAcross(sent.width);
    const int32_t bands = (sent.height + CHANGE_TILE - 1) / CHANGE_TILE;
    ChangedTiles.assign(static_cast<size_t>(across) * static_cast<size_t>(bands), 0);
    const auto width = static_cast<size_t>(sent.width);
    for (int32_t y = 0; y < sent.height; ++y) {
        const uint8_t* row = picture + static_cast<std::ptrdiff_t>(y) * stride;
        uint8_t* kept = sent.cells.data() + static_cast<size_t>(y) * width;
        // Most rows of a frame differ somewhere, but many do not at all.
        if (std::memcmp(row, kept, width) == 0)
            continue;
        uint8_t* flags = ChangedTiles.data() + static_cast<size_t>(y / CHANGE_TILE * across);
        // Eight cells at a time, each word within one tile.
        int32_t x = 0;
        for (; x + 8 <= sent.width; x += 8) {
            uint64_t now = 0;
            uint64_t then = 0;
            std::memcpy(&now, row + x, 8);
            std::memcpy(&then, kept + x, 8);
            flags[x / CHANGE_TILE] |= static_cast<uint8_t>(now != then);
        }
        for (; x < sent.width; ++x)
            flags[x / CHANGE_TILE] |= static_cast<uint8_t>(row[x] != kept[x]);
        std::memcpy(kept, row, width);
    }
}

// Indices of the rectangles that reach down to the band above, and to this
// one, in the order of their columns.
std::vector<size_t> OpenAbove;
std::vector<size_t> OpenHere;

// The changed tiles as rectangles: in each band, runs of changed tiles with
// at most gap unchanged tiles inside a run; a run under a rectangle of the
// same columns extends it down.
void GatherRuns(const SentPicture& sent, int32_t gap, std::vector<CellRect>& rects)
{
    rects.clear();
    OpenAbove.clear();
    const int32_t across = TilesAcross(sent.width);
    for (int32_t top = 0; top < sent.height; top += CHANGE_TILE) {
        const int32_t bottom = std::min(top + CHANGE_TILE, sent.height);
        const uint8_t* flags = ChangedTiles.data() + static_cast<size_t>(top / CHANGE_TILE * across);
        OpenHere.clear();
        size_t above = 0;
        for (int32_t tile = 0; tile < across; ++tile) {
            if (flags[tile] == 0)
                continue;
            int32_t last = tile;
            for (int32_t next = tile + 1; next < across && next <= last + gap + 1; ++next) {
                if (flags[next] != 0)
                    last = next;
            }
            const CellRect run = {
                tile * CHANGE_TILE, top, std::min((last + 1) * CHANGE_TILE, sent.width), bottom};
            tile = last;
            while (above < OpenAbove.size() && rects[OpenAbove[above]].left < run.left)
                ++above;
            if (above < OpenAbove.size() && rects[OpenAbove[above]].left == run.left &&
                rects[OpenAbove[above]].right == run.right) {
                rects[OpenAbove[above]].bottom = bottom;
                OpenHere.push_back(OpenAbove[above]);
            } else {
                OpenHere.push_back(rects.size());
                rects.push_back(run);
            }
        }
        OpenAbove.swap(OpenHere);
    }
}

// Fewer rectangles for the same tiles: wider gaps closed inside each band,
// then, with one run a band, neighbouring bands joined.
void MergeDown(const SentPicture& sent, std::vector<CellRect>& rects)
{
    const int32_t across = TilesAcross(sent.width);
    for (int32_t gap = 1; rects.size() > MAX_CHANGE_RECTS && gap < across; gap = gap * 2 + 1)
        GatherRuns(sent, gap, rects);
    if (rects.size() > MAX_CHANGE_RECTS)
        GatherRuns(sent, across, rects);
    // Each band now has one rectangle at most, so joining rectangles in the
    // order of their rows never makes two overlap.
    while (rects.size() > MAX_CHANGE_RECTS) {
        size_t kept = 0;
        for (size_t i = 0; i < rects.size(); i += 2, ++kept) {
            CellRect joined = rects[i];
            if (i + 1 < rects.size()) {
                const CellRect& next = rects[i + 1];
                joined = {std::min(joined.left, next.left), joined.top, std::max(joined.right, next.right),
                    next.bottom};
            }
            rects[kept] = joined;
        }
        rects.resize(kept);
    }
}

} // namespace

void FindChanges(const uint8_t* picture, int32_t stride, int32_t width, int32_t height, SentPicture& sent,
    std::vector<CellRect>& changes)
{
    changes.clear();
    if (width <= 0 || height <= 0)
        return;
    if (!sent.known || sent.width != width || sent.height != height) {
        sent.width = width;
        sent.height = height;
        sent.cells.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(sent.cells.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                picture + static_cast<std::ptrdiff_t>(y) * stride, static_cast<size_t>(width));
        sent.known = true;
        changes.push_back({0, 0, width, height});
        return;
    }
    CompareAndRecord(picture, stride, sent);
    GatherRuns(sent, 0, changes);
    MergeDown(sent, changes);
}

void ForgetSent(SentPicture& sent)
{
    sent.known = false;
}

void JoinWhenCheaper(std::vector<CellRect>& rects, int64_t pixelsPerCell)
{
    if (rects.size() < 2)
        return;
    CellRect box = rects.front();
    int64_t area = 0;
    for (const CellRect& r : rects) {
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
            std::max(box.bottom, r.bottom)};
        area += int64_t{r.right - r.left} * (r.bottom - r.top);
    }
    const int64_t added = int64_t{box.right - box.left} * (box.bottom - box.top) - area;
    if (added * pixelsPerCell < static_cast<int64_t>(rects.size() - 1) * PIXELS_PER_CALL)
        rects.assign(1, box);
}
