// The GIF writer's files as another program reads them: ImageMagick decodes
// each animation, and every coalesced frame must equal its picture pixel for
// pixel, with the delay asked, the disposal "do not dispose", an endless loop
// and, after the first, only the rectangle of the cells that changed. Then
// what the writer refuses, and a sink that fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "korvel_sim/gif_writer.h"
#include "sim/grain_step.h"
#include "support/scene_cells.h"

namespace {

// Korvel's palette, cell value i in colour i.
constexpr GifColor KORVEL_COLOURS[] = {{0, 0, 0}, {0, 255, 0}, {0, 255, 255}, {0, 160, 255}};

struct Rect {
    int32_t left, top, width, height;
    bool operator==(const Rect&) const = default;
};

struct Movie {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::vector<uint8_t>> pictures; // width x height each, rows packed
};

struct Case {
    const char* name;
    Movie movie;
    int32_t scale;
    std::vector<GifColor> palette;
    uint16_t delay;
};

uint32_t ToBytes(void* context, const uint8_t* bytes, size_t size)
{
    auto* file = static_cast<std::vector<uint8_t>*>(context);
    file->insert(file->end(), bytes, bytes + size);
    return 0;
}

// The animation's file, each picture written as the next with its rows
// stride bytes apart (wider than the picture, so that a writer that reads
// the rows packed shows it).
std::vector<uint8_t> Write(const Case& c)
{
    std::vector<uint8_t> file;
    GifAnimation gif;
    EXPECT_EQ(StartGif(gif, c.movie.width, c.movie.height, c.scale, c.palette.data(),
                  static_cast<int32_t>(c.palette.size()), c.delay, ToBytes, &file),
        0u);
    const int32_t stride = c.movie.width + 3;
    std::vector<uint8_t> strided(static_cast<size_t>(stride * c.movie.height), 0xEE);
    for (const std::vector<uint8_t>& picture : c.movie.pictures) {
        for (int32_t y = 0; y < c.movie.height; ++y)
            std::copy_n(picture.begin() + y * c.movie.width, c.movie.width, strided.begin() + y * stride);
        EXPECT_EQ(AddGifPicture(gif, strided.data(), stride), 0u);
    }
    EXPECT_EQ(FinishGif(gif), 0u);
    return file;
}

// A command's standard output; fails the test on a failed command.
std::string Output(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// ImageMagick's own tools, as the build found them (not a stand-in of the
// same name): checked once that they say so.
std::string Tool(const char* variable)
{
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0') {
        ADD_FAILURE() << variable << " does not name ImageMagick's tool";
        return "false";
    }
    return std::string("'") + path + "'";
}

const std::string& Convert()
{
    static const std::string tool = Tool("KORVEL_MAGICK_CONVERT");
    return tool;
}

const std::string& Identify()
{
    static const std::string tool = Tool("KORVEL_MAGICK_IDENTIFY");
    return tool;
}

TEST(GifWriter, TheDecoderIsImageMagick)
{
    EXPECT_NE(Output(Convert() + " -version").find("ImageMagick"), std::string::npos);
    EXPECT_NE(Output(Identify() + " -version").find("ImageMagick"), std::string::npos);
}

std::string SaveFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // Named for the process too: other build trees run this test meanwhile.
    const std::string path =
        testing::TempDir() + "gif_writer_" + std::to_string(getpid()) + "_" + name + ".gif";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// What each picture must be, in pixels: the whole picture first, then the
// bounding box of the cells that differ from the picture before, or one
// pixel where none does.
std::vector<Rect> ChangedRects(const Case& c)
{
    std::vector<Rect> rects;
    const Movie& m = c.movie;
    for (size_t i = 0; i < m.pictures.size(); ++i) {
        if (i == 0) {
            rects.push_back({0, 0, m.width * c.scale, m.height * c.scale});
            continue;
        }
        int32_t left = m.width, top = m.height, right = -1, bottom = -1;
        for (int32_t y = 0; y < m.height; ++y)
            for (int32_t x = 0; x < m.width; ++x)
                if (m.pictures[i][y * m.width + x] != m.pictures[i - 1][y * m.width + x]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (right < 0)
            rects.push_back({0, 0, 1, 1});
        else
            rects.push_back(
                {left * c.scale, top * c.scale, (right - left + 1) * c.scale, (bottom - top + 1) * c.scale});
    }
    return rects;
}

// Decodes the file with ImageMagick and compares every frame, its timing,
// its rectangle and the loop with what was written.
void CheckRead(const Case& c, const std::vector<uint8_t>& file)
{
    // All that ImageMagick says of the file, before any check can end the
    // test and leave the file behind.
    const std::string path = SaveFile(c.name, file);
    const std::string frames = Output(Convert() + " '" + path + "' -coalesce -depth 8 rgb:-");
    const std::string lines = Output(Identify() + " -format '%T %D %W %H %w %h %X %Y\\n' '" + path + "'");
    const std::string verbose = Output(Identify() + " -verbose '" + path + "' 2>/dev/null");
    std::remove(path.c_str());

    const Movie& m = c.movie;
    const int32_t w = m.width * c.scale;
    const int32_t h = m.height * c.scale;
    const size_t frameBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    ASSERT_EQ(frames.size(), frameBytes * m.pictures.size()) << "frames of " << w << " x " << h;
    for (size_t i = 0; i < m.pictures.size(); ++i) {
        int64_t wrong = 0;
        std::string first;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t cell = m.pictures[i][(y / c.scale) * m.width + x / c.scale];
                const GifColor want = c.palette[cell];
                const auto* got = reinterpret_cast<const uint8_t*>(frames.data()) + i * frameBytes +
                    (static_cast<size_t>(y) * w + x) * 3;
                if (got[0] == want.red && got[1] == want.green && got[2] == want.blue)
                    continue;
                if (wrong++ == 0)
                    first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                        std::to_string(got[0]) + "/" + std::to_string(got[1]) + "/" + std::to_string(got[2]) +
                        ", not colour " + std::to_string(cell);
            }
        ASSERT_EQ(wrong, 0) << "frame " << i << ": " << wrong << " pixels wrong, the first " << first;
    }

    const std::vector<Rect> rects = ChangedRects(c);
    size_t at = 0;
    for (size_t i = 0; i < m.pictures.size(); ++i) {
        const size_t end = lines.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "no line for frame " << i << " in\n" << lines;
        int delay = -1, pageW = 0, pageH = 0;
        Rect rect = {};
        char dispose[32] = {};
        ASSERT_EQ(std::sscanf(lines.substr(at, end - at).c_str(), "%d %31s %d %d %d %d %d %d", &delay,
                      dispose, &pageW, &pageH, &rect.width, &rect.height, &rect.left, &rect.top),
            8)
            << lines.substr(at, end - at);
        EXPECT_EQ(delay, c.delay) << "frame " << i;
        EXPECT_STREQ(dispose, "None") << "frame " << i;
        EXPECT_EQ(pageW, w);
        EXPECT_EQ(pageH, h);
        EXPECT_EQ(rect, rects[i]) << "frame " << i << ": " << rect.width << "x" << rect.height << "+"
                                  << rect.left << "+" << rect.top << ", not " << rects[i].width << "x"
                                  << rects[i].height << "+" << rects[i].left << "+" << rects[i].top;
        at = end + 1;
    }
    EXPECT_EQ(at, lines.size()) << "more frames than pictures";

    // ImageMagick tells each frame's loop count, 0 for ever, only where the
    // file has the NETSCAPE2.0 extension.
    size_t endless = 0;
    for (size_t i = verbose.find("Iterations: "); i != std::string::npos;
         i = verbose.find("Iterations: ", i + 1)) {
        EXPECT_EQ(verbose.compare(i, 14, "Iterations: 0\n"), 0) << verbose.substr(i, 20);
        ++endless;
    }
    EXPECT_EQ(endless, m.pictures.size()) << "frames that loop for ever";
}

std::vector<uint8_t> Noise(std::mt19937& random, size_t cells, int colours)
{
    std::uniform_int_distribution<int> colour(0, colours - 1);
    std::vector<uint8_t> picture(cells);
    for (uint8_t& cell : picture)
        cell = static_cast<uint8_t>(colour(random));
    return picture;
}

// The running world: the scene, two frames of the gate still closed (no
// cell moves), then grains falling through the open slot, pictured every
// second step as korvel-sim does by default.
Movie GrainsFalling(int pictures, int stepsBefore)
{
    Movie m{SURFACE_WIDTH, SURFACE_HEIGHT, {}};
    std::vector<uint8_t> cells(SURFACE_CELLS);
    std::vector<uint32_t> grains(GRAIN_CAPACITY);
    RandomState = RANDOM_START;
    const uint16_t count = scene_cells::Build(cells.data(), grains.data());
    m.pictures.push_back(cells);
    for (int i = 0; i < 2; ++i) {
        StepGrains(cells.data(), grains.data(), count);
        m.pictures.push_back(cells);
    }
    scene_cells::OpenNarrowSlot(cells.data());
    for (int i = 0; i < stepsBefore; ++i)
        StepGrains(cells.data(), grains.data(), count);
    for (int i = 0; i < pictures; ++i) {
        StepGrains(cells.data(), grains.data(), count);
        StepGrains(cells.data(), grains.data(), count);
        m.pictures.push_back(cells);
    }
    return m;
}

// Small changes where an edge may be missed: each corner cell, a cell of the
// last row and of the last column alone, the last row whole, two opposite
// corners, the whole picture, and no change.
Movie SmallChanges()
{
    std::mt19937 random(29);
    Movie m{20, 15, {}};
    const auto at = [&](int x, int y) -> uint8_t& { return m.pictures.back()[y * m.width + x]; };
    const auto next = [&](auto change) {
        m.pictures.push_back(m.pictures.back());
        change();
    };
    m.pictures.push_back(Noise(random, 20 * 15, 4));
    next([&] { at(0, 0) ^= 1; });
    next([&] { at(19, 14) ^= 2; });
    next([&] { at(19, 0) ^= 3; });
    next([&] { at(0, 14) ^= 1; });
    next([&] { at(7, 14) ^= 1; });
    next([&] { at(19, 6) ^= 1; });
    next([&] {
        for (int x = 0; x < 20; ++x)
            at(x, 14) ^= 2;
    });
    next([&] { at(0, 0) ^= 1, at(19, 14) ^= 1; });
    next([] {});
    next([&] { m.pictures.back() = Noise(random, 20 * 15, 4); });
    next([&] { at(5, 3) ^= 1, at(12, 9) ^= 3; });
    return m;
}

// Pictures of random cells with random boxes of change, in any of colours.
Movie RandomBoxes(int width, int height, int colours, int pictures, uint32_t seed)
{
    std::mt19937 random(seed);
    Movie m{width, height, {Noise(random, static_cast<size_t>(width * height), colours)}};
    std::uniform_int_distribution<int> colour(0, colours - 1);
    for (int i = 1; i < pictures; ++i) {
        m.pictures.push_back(m.pictures.back());
        const int left = std::uniform_int_distribution<int>(0, width - 1)(random);
        const int top = std::uniform_int_distribution<int>(0, height - 1)(random);
        const int right = std::uniform_int_distribution<int>(left, width - 1)(random);
        const int bottom = std::uniform_int_distribution<int>(top, height - 1)(random);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                m.pictures.back()[y * width + x] = static_cast<uint8_t>(colour(random));
    }
    return m;
}

std::vector<GifColor> RandomPalette(int colours, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<GifColor> palette(static_cast<size_t>(colours));
    // Distinct colours, so that a wrong index shows as a wrong colour.
    for (int i = 0; i < colours; ++i)
        palette[i] = {
            static_cast<uint8_t>(i), static_cast<uint8_t>(random() & 0xFF), static_cast<uint8_t>(255 - i)};
    return palette;
}

std::vector<GifColor> Korvel()
{
    return {std::begin(KORVEL_COLOURS), std::end(KORVEL_COLOURS)};
}

TEST(GifWriter, ImageMagickReadsEveryPictureAsWritten)
{
    std::mt19937 random(7);
    Movie noise{SURFACE_WIDTH, SURFACE_HEIGHT, {}};
    for (int i = 0; i < 4; ++i)
        noise.pictures.push_back(Noise(random, SURFACE_CELLS, 4));
    Movie noise256{200, 150, {}};
    for (int i = 0; i < 3; ++i)
        noise256.pictures.push_back(Noise(random, 200 * 150, 256));

    const Case cases[] = {
        {"grains_falling", GrainsFalling(40, 0), 1, Korvel(), 6},
        {"grains_running", GrainsFalling(10, 3000), 1, Korvel(), 6},
        {"grains_falling_scale_3", GrainsFalling(4, 200), 3, Korvel(), 6},
        {"small_changes", SmallChanges(), 1, Korvel(), 6},
        {"small_changes_scale_3", SmallChanges(), 3, Korvel(), 6},
        {"small_changes_scale_8", SmallChanges(), 8, Korvel(), 3},
        // Past the table's 4096 codes many times in one picture, with the
        // smallest and the largest codes.
        {"noise_4_colours", noise, 1, Korvel(), 6},
        {"noise_256_colours", noise256, 2, RandomPalette(256, 1), 65535},
        // Colour tables of 2 to 256 entries, minimum code sizes 2 to 8.
        {"one_colour", RandomBoxes(9, 7, 1, 3, 1), 2, RandomPalette(1, 2), 6},
        {"two_colours", RandomBoxes(31, 17, 2, 12, 3), 1, RandomPalette(2, 3), 6},
        {"three_colours", RandomBoxes(64, 48, 3, 12, 4), 2, RandomPalette(3, 4), 6},
        {"five_colours", RandomBoxes(64, 48, 5, 12, 5), 1, RandomPalette(5, 5), 6},
        {"seventeen_colours", RandomBoxes(80, 60, 17, 12, 6), 1, RandomPalette(17, 6), 0},
        {"129_colours", RandomBoxes(50, 70, 129, 12, 7), 1, RandomPalette(129, 7), 6},
        {"one_cell", RandomBoxes(1, 1, 4, 5, 8), 5, Korvel(), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRead(c, Write(c));
    }
}

// The file grows with each picture, not at the end, and the writer's memory
// stays what it was after the first.
TEST(GifWriter, EachPictureReachesTheSinkAsItIsWritten)
{
    const Movie m = GrainsFalling(300, 0);
    std::vector<uint8_t> file;
    GifAnimation gif;
    ASSERT_EQ(StartGif(gif, m.width, m.height, 2, KORVEL_COLOURS, 4, 6, ToBytes, &file), 0u);
    EXPECT_FALSE(file.empty()) << "the head goes out at the start";
    size_t memory = 0;
    for (size_t i = 0; i < m.pictures.size(); ++i) {
        const size_t before = file.size();
        ASSERT_EQ(AddGifPicture(gif, m.pictures[i].data(), m.width), 0u);
        ASSERT_GT(file.size(), before) << "picture " << i;
        EXPECT_EQ(file.back(), 0) << "picture " << i << " ends in its block terminator";
        const size_t held = gif.previous.capacity() + gif.child.capacity() * 2 + gif.slotOf.capacity() * 4 +
            gif.out.capacity();
        if (i == 0)
            memory = held;
        ASSERT_EQ(held, memory) << "picture " << i;
    }
    ASSERT_EQ(FinishGif(gif), 0u);
    EXPECT_EQ(file.back(), 0x3B);
}

// The same world pictured whole each time decodes to the same frames; the
// rectangles of change make it smaller.
TEST(GifWriter, APictureMadeWholeByTheCallerDecodesAlike)
{
    const Case c = {"whole_every_time", GrainsFalling(12, 500), 1, Korvel(), 6};
    std::vector<uint8_t> whole;
    GifAnimation gif;
    ASSERT_EQ(StartGif(gif, c.movie.width, c.movie.height, 1, KORVEL_COLOURS, 4, 6, ToBytes, &whole), 0u);
    for (const std::vector<uint8_t>& picture : c.movie.pictures) {
        gif.known = false;
        ASSERT_EQ(AddGifPicture(gif, picture.data(), c.movie.width), 0u);
    }
    ASSERT_EQ(FinishGif(gif), 0u);
    const std::vector<uint8_t> changed = Write(c);
    const std::string wholePath = SaveFile("whole", whole);
    const std::string changedPath = SaveFile("changed", changed);
    const std::string frames = Output(Convert() + " '" + wholePath + "' -coalesce -depth 8 rgb:-");
    const std::string changes = Output(Convert() + " '" + changedPath + "' -coalesce -depth 8 rgb:-");
    std::remove(wholePath.c_str());
    std::remove(changedPath.c_str());
    EXPECT_EQ(frames.size(), size_t{SURFACE_CELLS} * 3 * c.movie.pictures.size());
    EXPECT_TRUE(frames == changes);
    EXPECT_LT(changed.size(), whole.size());
}

struct Start {
    const char* what;
    int32_t width, height, scale, colours;
    bool taken;
};

TEST(GifWriter, RefusesWhatAGifCannotHold)
{
    const std::vector<GifColor> palette = RandomPalette(257, 1);
    const Start starts[] = {
        {"no width", 0, 5, 1, 4, false},
        {"no height", 5, 0, 1, 4, false},
        {"scale 0", 5, 5, 0, 4, false},
        {"scale 9", 5, 5, 9, 4, false},
        {"no colour", 5, 5, 1, 0, false},
        {"257 colours", 5, 5, 1, 257, false},
        {"65536 pixels wide", 65536, 1, 1, 4, false},
        {"65536 pixels high, scaled", 1, 8192, 8, 4, false},
        {"65535 pixels wide", 65535, 1, 1, 4, true},
        {"65528 pixels high, scaled", 1, 8191, 8, 256, true},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.what);
        std::vector<uint8_t> file;
        GifAnimation gif;
        const uint32_t started =
            StartGif(gif, s.width, s.height, s.scale, palette.data(), s.colours, 6, ToBytes, &file);
        EXPECT_EQ(started, s.taken ? 0u : GIF_REFUSED);
        EXPECT_EQ(file.empty(), !s.taken);
        const std::vector<uint8_t> cells(
            static_cast<size_t>(std::max(s.width, 1) * std::max(s.height, 1)), 0);
        EXPECT_EQ(AddGifPicture(gif, cells.data(), std::max(s.width, 1)), s.taken ? 0u : GIF_REFUSED);
        EXPECT_EQ(FinishGif(gif), s.taken ? 0u : GIF_REFUSED);
    }
    GifAnimation none;
    const uint8_t cell = 0;
    EXPECT_EQ(AddGifPicture(none, &cell, 1), GIF_REFUSED) << "no animation started";
    EXPECT_EQ(FinishGif(none), GIF_REFUSED);
}

// A cell that names no colour of the palette leaves its picture out; the
// pictures before and after it are read as written.
TEST(GifWriter, APictureWithACellOutsideThePaletteIsLeftOut)
{
    std::mt19937 random(3);
    Case c = {"outside_palette", {12, 10, {}}, 2, RandomPalette(5, 9), 6};
    std::vector<uint8_t> file;
    GifAnimation gif;
    ASSERT_EQ(StartGif(gif, 12, 10, 2, c.palette.data(), 5, 6, ToBytes, &file), 0u);
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> picture = Noise(random, 120, 5);
        const bool bad = i == 0 || i == 3;
        if (bad)
            picture[i == 0 ? 119 : 37] = i == 0 ? 5 : 255;
        EXPECT_EQ(AddGifPicture(gif, picture.data(), 12), bad ? GIF_REFUSED : 0u) << "picture " << i;
        if (!bad)
            c.movie.pictures.push_back(picture);
    }
    ASSERT_EQ(FinishGif(gif), 0u);
    CheckRead(c, file);
}

struct FailingSink {
    int failAtCall;
    int calls = 0;
    size_t bytes = 0;
};

uint32_t Failing(void* context, const uint8_t*, size_t size)
{
    auto* sink = static_cast<FailingSink*>(context);
    if (++sink->calls >= sink->failAtCall)
        return 112; // a full disk
    sink->bytes += size;
    return 0;
}

// What the writer's calls return while the sink takes the run's bytes.
std::vector<uint32_t> WriteThrough(FailingSink& sink, const Movie& m)
{
    GifAnimation gif;
    std::vector<uint32_t> results;
    results.push_back(StartGif(gif, m.width, m.height, 1, KORVEL_COLOURS, 4, 6, Failing, &sink));
    for (const std::vector<uint8_t>& picture : m.pictures)
        results.push_back(AddGifPicture(gif, picture.data(), m.width));
    results.push_back(FinishGif(gif));
    return results;
}

// A sink that fails stops the writing: the call in which it failed returns
// its code, so does every call after it, and the sink hears no more. It may
// fail on the head, inside a picture of several of its calls, or on the
// trailer.
TEST(GifWriter, ASinkErrorStopsTheWritingAndEveryLaterCallReportsIt)
{
    std::mt19937 random(11);
    Movie m{SURFACE_WIDTH, SURFACE_HEIGHT, {}};
    for (int i = 0; i < 3; ++i)
        m.pictures.push_back(Noise(random, SURFACE_CELLS, 4));
    FailingSink whole = {INT32_MAX};
    WriteThrough(whole, m);
    ASSERT_GE(whole.calls, 1 + 3 * 3 + 1) << "each picture of noise takes several calls";
    for (int failAt : {1, 2, 3, whole.calls - 1, whole.calls}) {
        SCOPED_TRACE(failAt);
        FailingSink sink = {failAt};
        const std::vector<uint32_t> results = WriteThrough(sink, m);
        EXPECT_EQ(sink.calls, failAt) << "calls after the failure";
        const auto first = std::find(results.begin(), results.end(), 112u);
        ASSERT_NE(first, results.end());
        EXPECT_TRUE(std::all_of(results.begin(), first, [](uint32_t r) { return r == 0; }));
        EXPECT_TRUE(std::all_of(first, results.end(), [](uint32_t r) { return r == 112; }));
    }
}

} // namespace
