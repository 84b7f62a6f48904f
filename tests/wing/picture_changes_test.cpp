// What a frame sends: every changed cell and as little else as the tiles
// allow, in few rectangles, and the whole picture whenever the record of the
// last copy is not known or no longer fits.
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "sim/grain_step.h"
#include "support/scene_cells.h"
#include "wing/picture_changes.h"

namespace {

struct Picture {
    int32_t width;
    int32_t height;
    int32_t stride;
    std::vector<uint8_t> cells;
    uint8_t& at(int32_t x, int32_t y) { return cells[static_cast<size_t>(y * stride + x)]; }
};

Picture MakePicture(int32_t width, int32_t height, int32_t stride, uint8_t value = 0)
{
    return {width, height, stride, std::vector<uint8_t>(static_cast<size_t>(stride * height), value)};
}

// Copies what the rectangles name from the picture onto screen, as a frame's
// copy does, after checking that they lie inside it and do not overlap.
void Send(const Picture& picture, const std::vector<CellRect>& rects, Picture& screen)
{
    std::vector<uint8_t> covered(picture.cells.size(), 0);
    for (const CellRect& r : rects) {
        ASSERT_TRUE(0 <= r.left && r.left < r.right && r.right <= picture.width) << r.left << ".." << r.right;
        ASSERT_TRUE(0 <= r.top && r.top < r.bottom && r.bottom <= picture.height)
            << r.top << ".." << r.bottom;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const auto i = static_cast<size_t>(y * picture.stride + x);
                ASSERT_EQ(covered[i]++, 0) << "cell " << x << "," << y << " sent twice";
                screen.cells[i] = picture.cells[i];
            }
    }
}

int64_t Area(const std::vector<CellRect>& rects)
{
    int64_t area = 0;
    for (const CellRect& r : rects)
        area += int64_t{r.right - r.left} * (r.bottom - r.top);
    return area;
}

TEST(PictureChanges, TheFirstCopyAndEveryCopyAfterAForgetOrAResizeAreWhole)
{
    Picture picture = MakePicture(336, 402, 336, 1);
    SentPicture sent;
    std::vector<CellRect> rects;
    const auto whole = [&](int32_t w, int32_t h) {
        return rects.size() == 1 && rects[0].left == 0 && rects[0].top == 0 && rects[0].right == w &&
            rects[0].bottom == h;
    };
    FindChanges(picture.cells.data(), picture.stride, 336, 402, sent, rects);
    EXPECT_TRUE(whole(336, 402));
    FindChanges(picture.cells.data(), picture.stride, 336, 402, sent, rects);
    EXPECT_TRUE(rects.empty()) << "an unchanged picture sends nothing";
    ForgetSent(sent);
    FindChanges(picture.cells.data(), picture.stride, 336, 402, sent, rects);
    EXPECT_TRUE(whole(336, 402));
    FindChanges(picture.cells.data(), picture.stride, 100, 50, sent, rects);
    EXPECT_TRUE(whole(100, 50)) << "a copy of another size";
    FindChanges(picture.cells.data(), picture.stride, 0, 402, sent, rects);
    EXPECT_TRUE(rects.empty());
}

TEST(PictureChanges, ALoneChangedCellSendsItsTileOnly)
{
    struct Case {
        int32_t x, y;
        CellRect tile;
    };
    for (const Case c : {Case{0, 0, {0, 0, 8, 8}}, Case{9, 17, {8, 16, 16, 24}},
             Case{335, 401, {328, 400, 336, 402}}, Case{12, 4, {8, 0, 16, 8}}}) {
        Picture picture = MakePicture(336, 402, 340);
        SentPicture sent;
        std::vector<CellRect> rects;
        FindChanges(picture.cells.data(), picture.stride, 336, 402, sent, rects);
        picture.at(c.x, c.y) = 2;
        FindChanges(picture.cells.data(), picture.stride, 336, 402, sent, rects);
        ASSERT_EQ(rects.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(rects[0].left, c.tile.left);
        EXPECT_EQ(rects[0].top, c.tile.top);
        EXPECT_EQ(rects[0].right, c.tile.right);
        EXPECT_EQ(rects[0].bottom, c.tile.bottom);
    }
}

// Random changes of every density, on pictures of odd sizes with padded rows:
// what is sent brings the old picture on the screen up to the new one, in no
// more rectangles than allowed, and the record is the new picture.
TEST(PictureChanges, WhatIsSentMakesTheScreenShowThePicture)
{
    struct Case {
        int32_t width, height, stride;
        int changes; // cells changed between two copies
    };
    std::mt19937 random(7);
    for (const Case c : {Case{336, 402, 336, 1}, Case{336, 402, 336, 40}, Case{336, 402, 336, 3500},
             Case{336, 402, 336, 40000}, Case{336, 402, 336, 400000}, Case{13, 11, 16, 5}, Case{5, 3, 8, 100},
             Case{1, 1, 4, 1}}) {
        Picture picture = MakePicture(c.width, c.height, c.stride);
        Picture screen = picture;
        SentPicture sent;
        std::vector<CellRect> rects;
        FindChanges(picture.cells.data(), c.stride, c.width, c.height, sent, rects);
        for (int frame = 0; frame < 4; ++frame) {
            for (int k = 0; k < c.changes; ++k)
                picture.at(static_cast<int32_t>(random() % static_cast<uint32_t>(c.width)),
                    static_cast<int32_t>(random() % static_cast<uint32_t>(c.height))) =
                    static_cast<uint8_t>(random() % 4);
            FindChanges(picture.cells.data(), c.stride, c.width, c.height, sent, rects);
            EXPECT_LE(rects.size(), static_cast<size_t>(MAX_CHANGE_RECTS));
            Send(picture, rects, screen);
            ASSERT_EQ(screen.cells, picture.cells)
                << c.width << "x" << c.height << ", " << c.changes << " changes, frame " << frame;
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x)
                    ASSERT_EQ(sent.cells[static_cast<size_t>(y * c.width + x)], picture.at(x, y));
        }
    }
}

// More bands than rectangles allowed, each changed in another column, so
// that only joining neighbouring bands brings the list down to the limit.
TEST(PictureChanges, ChangesInMoreBandsThanAllowedAreJoinedAndStillAllSent)
{
    Picture picture = MakePicture(64, 1024, 64);
    Picture screen = picture;
    SentPicture sent;
    std::vector<CellRect> rects;
    FindChanges(picture.cells.data(), 64, 64, 1024, sent, rects);
    for (int32_t y = 3; y < 1024; y += CHANGE_TILE)
        picture.at(y / CHANGE_TILE % 2 * 60, y) = 1;
    FindChanges(picture.cells.data(), 64, 64, 1024, sent, rects);
    EXPECT_LE(rects.size(), static_cast<size_t>(MAX_CHANGE_RECTS));
    Send(picture, rects, screen);
    EXPECT_EQ(screen.cells, picture.cells);
}

// Frames of the running scene, where grains move all over the picture but
// only a few thousand cells change: far less than the whole is sent.
TEST(PictureChanges, AFrameOfTheSceneSendsAFractionOfThePicture)
{
    Picture picture = MakePicture(SURFACE_WIDTH, SURFACE_HEIGHT, SURFACE_WIDTH);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    const uint16_t count = scene_cells::BuildFlowing(picture.cells.data(), grains.data(), 0);
    Picture screen = picture;
    SentPicture sent;
    std::vector<CellRect> rects;
    FindChanges(picture.cells.data(), SURFACE_WIDTH, SURFACE_WIDTH, SURFACE_HEIGHT, sent, rects);
    for (int frame = 1; frame <= 3000; ++frame) {
        StepGrains(picture.cells.data(), grains.data(), count);
        FindChanges(picture.cells.data(), SURFACE_WIDTH, SURFACE_WIDTH, SURFACE_HEIGHT, sent, rects);
        Send(picture, rects, screen);
        ASSERT_EQ(screen.cells, picture.cells) << "frame " << frame;
        if (frame % 1000 == 0) {
            EXPECT_LT(Area(rects), SURFACE_CELLS / 2)
                << "frame " << frame << ": " << rects.size() << " rectangles";
        }
    }
}

// The bounding box is sent in place of the rectangles exactly when the cells
// it adds cost less on the screen than the calls it saves.
TEST(PictureChanges, RectanglesAreJoinedWhenTheCallsCostMoreThanTheCellsAdded)
{
    struct Case {
        const char* what;
        std::vector<CellRect> rects;
        int64_t pixelsPerCell;
        bool joined;
    };
    const CellRect corner = {0, 0, 8, 8};
    const Case cases[] = {
        {"side by side", {corner, {8, 0, 16, 8}}, 25, true},
        {"a tile apart", {corner, {0, 16, 8, 24}}, 1, true},
        {"a tile apart, magnified ten times", {corner, {0, 16, 8, 24}}, 100, false},
        {"just cheaper joined", {corner, {0, 16, 8, 24}}, PIXELS_PER_CALL / 64 - 1, true},
        {"just dearer joined", {corner, {0, 16, 8, 24}}, PIXELS_PER_CALL / 64, false},
        {"opposite corners", {corner, {328, 394, 336, 402}}, 1, false},
        {"alone", {corner}, 1, true},
    };
    for (const Case& c : cases) {
        std::vector<CellRect> rects = c.rects;
        JoinWhenCheaper(rects, c.pixelsPerCell);
        if (c.joined) {
            ASSERT_EQ(rects.size(), 1u) << c.what;
            CellRect box = c.rects.front();
            for (const CellRect& r : c.rects)
                box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                    std::max(box.bottom, r.bottom)};
            EXPECT_TRUE(rects[0].left == box.left && rects[0].top == box.top && rects[0].right == box.right &&
                rects[0].bottom == box.bottom)
                << c.what;
        } else {
            EXPECT_EQ(rects.size(), c.rects.size()) << c.what;
        }
    }
}

} // namespace
