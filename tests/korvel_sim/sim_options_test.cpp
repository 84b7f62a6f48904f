// korvel-sim's command line, what is accepted and the errors, and the
// progress line of a long run: when it shows and what it says.
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "korvel_sim/sim_options.h"

namespace {

// Checks command-line parsing, the choice and enlargement of pictures, and the progress display,
// with no real run and no real clock. Command lines go through Parse, which hands back the exit
// code, options and error text together for comparison. The picture helpers and ProgressLine are
// compared with fixed values. The stateful part, SimProgress, is driven by Simulate in the order
// start, step, end with made-up times, and its output is then compared with what ProgressLine
// gives for the same moment, so ProgressLine's own cases are the ground the later tests stand on.
struct Parsed {
    int result;
    SimOptions options;
    std::string error;
};

// Takes the arguments by value because it puts the program's name in front of them, as main would
// receive it. An empty list therefore reaches the parser as one argument, not none.
Parsed Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "korvel-sim");
    Parsed p;
    p.result = ParseSimOptions(static_cast<int>(args.size()), args.data(), p.options, p.error);
    return p;
}

TEST(SimOptions, NoArgumentsAtAllGiveTheUsage)
{
    const Parsed p = Parse({});
    EXPECT_EQ(p.result, SIM_EXIT_USAGE);
    // The error text comes without a final line break while SIM_USAGE has one, so it is added here
    // before comparing.
    EXPECT_EQ(p.error + "\n", SIM_USAGE);
}

TEST(SimOptions, Defaults)
{
    // An empty command line is answered with the usage, so one option has to be given to see what
    // the others default to.
    const Parsed p = Parse({"--lint"});
    EXPECT_EQ(p.result, SIM_EXIT_OK);
    EXPECT_TRUE(p.options.script.empty());
    EXPECT_FALSE(p.options.seedGiven);
    EXPECT_EQ(p.options.frames, 0u);
    EXPECT_TRUE(p.options.png.empty());
    EXPECT_TRUE(p.options.gif.empty());
    EXPECT_EQ(p.options.scale, 1u);
    EXPECT_EQ(p.options.from, 0u);
    EXPECT_FALSE(p.options.bench || p.options.help || p.options.version);
}

TEST(SimOptions, TheAnimationsStep)
{
    // At 30 ms a frame, every second frame: about 15 pictures a second.
    Parsed p = Parse({"--gif", "a.gif"});
    ASSERT_EQ(p.result, SIM_EXIT_OK) << p.error;
    EXPECT_EQ(p.options.gif, "a.gif");
    EXPECT_EQ(p.options.every, 2u);
    // Two frames of 30 ms are 60 ms, which is 6 in the hundredths of a second that a GIF counts
    // in.
    EXPECT_EQ(GifDelay(p.options.every), 6);
    p = Parse({"--every", "21845", "--gif", "a.gif"});
    ASSERT_EQ(p.result, SIM_EXIT_OK) << p.error;
    // 21845 is the largest step accepted: times 3 hundredths it gives exactly 65535, the top of
    // the 16-bit delay, and 21846 would need 65538.
    EXPECT_EQ(p.options.every, 21845u);
    // The longest delay a GIF holds, 655.35 s.
    EXPECT_EQ(GifDelay(p.options.every), 65535);
    EXPECT_EQ(GifDelay(1), 3);
}

TEST(SimOptions, EveryOptionTogether)
{
    // Several values sit on their upper limit: the seed is the largest 32-bit number and the scale
    // is 8. --from equals --frames, which is still valid because the world after the last frame
    // can be pictured; one more would be refused.
    const Parsed p = Parse({"--script", "a b.txt", "--seed", "4294967295", "--frames", "1000000", "--png",
        "out.png", "--gif", "out.gif", "--every", "7", "--scale", "8", "--from", "1000000", "--lint",
        "--bench", "--help", "--version"});
    ASSERT_EQ(p.result, SIM_EXIT_OK) << p.error;
    EXPECT_EQ(p.options.script, "a b.txt");
    EXPECT_TRUE(p.options.seedGiven);
    EXPECT_EQ(p.options.seed, 4294967295u);
    EXPECT_EQ(p.options.frames, 1000000u);
    EXPECT_EQ(p.options.png, "out.png");
    EXPECT_EQ(p.options.gif, "out.gif");
    EXPECT_EQ(p.options.every, 7u);
    EXPECT_EQ(p.options.scale, 8u);
    EXPECT_EQ(p.options.from, 1000000u);
    EXPECT_TRUE(p.options.lint && p.options.bench && p.options.help && p.options.version);
}

// The help in the spellings that console programs answer, and the version,
// each alone: what other options need does not hold them up.
TEST(SimOptions, TheHelpAndTheVersion)
{
    for (const char* help : {"--help", "-h", "/?"}) {
        // On its own --bench is an error, as it has no frames to measure. Here it shows that the
        // help is answered before such demands between options are checked.
        const Parsed p = Parse({"--bench", help});
        EXPECT_EQ(p.result, SIM_EXIT_OK) << help << ": " << p.error;
        EXPECT_TRUE(p.options.help && !p.options.version) << help;
    }
    const Parsed p = Parse({"--from", "5", "--version"});
    EXPECT_EQ(p.result, SIM_EXIT_OK) << p.error;
    EXPECT_TRUE(p.options.version && !p.options.help);
}

struct BadCase {
    std::vector<const char*> args;
    const char* message;
};

TEST(SimOptions, UsageErrorsAreOneLineAndExitTwo)
{
    // The messages are compared whole, so a change of wording must be made here too. The numbers
    // probe both ends: 4294967296 is one past 32 bits and 18446744073709551616 one past 64 bits,
    // which would wrap to 0 if overflow went unnoticed. Signs, trailing letters and empty text are
    // refused as well. --frames defaults to 0, which is why --from 1 without it is already past
    // the last frame.
    const std::vector<BadCase> cases = {
        {{"--sede", "1"}, "korvel-sim: unknown option: --sede (korvel-sim --help lists the options)"},
        {{"-H"}, "korvel-sim: unknown option: -H (korvel-sim --help lists the options)"},
        {{"/h"}, "korvel-sim: unknown option: /h (korvel-sim --help lists the options)"},
        {{"extra"}, "korvel-sim: unknown option: extra (korvel-sim --help lists the options)"},
        {{"--seed"}, "korvel-sim: --seed needs a value"},
        {{"--png"}, "korvel-sim: --png needs a value"},
        {{"--frames", "5", "--png", ""}, "korvel-sim: empty file name for --png"},
        {{"--script", "", "--lint"}, "korvel-sim: empty file name for --script"},
        {{"--seed", "4294967296"}, "korvel-sim: bad number for --seed: 4294967296"},
        {{"--seed", "-1"}, "korvel-sim: bad number for --seed: -1"},
        {{"--seed", ""}, "korvel-sim: bad number for --seed: "},
        {{"--frames", "12x"}, "korvel-sim: bad number for --frames: 12x"},
        {{"--frames", "+5"}, "korvel-sim: bad number for --frames: +5"},
        {{"--frames", "18446744073709551616"}, "korvel-sim: bad number for --frames: 18446744073709551616"},
        {{"--gif"}, "korvel-sim: --gif needs a value"},
        {{"--gif", "", "--frames", "5"}, "korvel-sim: empty file name for --gif"},
        {{"--gif", "a.gif", "--every"}, "korvel-sim: --every needs a value"},
        {{"--gif", "a.gif", "--every", "0"}, "korvel-sim: bad number for --every: 0"},
        // Its delay would overflow a GIF's 16 bits.
        {{"--gif", "a.gif", "--every", "21846"}, "korvel-sim: bad number for --every: 21846"},
        {{"--gif", "a.gif", "--every", "-2"}, "korvel-sim: bad number for --every: -2"},
        {{"--frames", "5", "--every", "3"}, "korvel-sim: --every goes with --gif"},
        {{"--png", "a.png", "--every", "3"}, "korvel-sim: --every goes with --gif"},
        {{"--bench"}, "korvel-sim: --bench needs frames to measure: --frames N, 1 or more"},
        {{"--bench", "--frames", "0"}, "korvel-sim: --bench needs frames to measure: --frames N, 1 or more"},
        {{"--png", "a.png", "--scale", "0"},
            "korvel-sim: bad number for --scale: 0 (a whole factor, 1 to 8)"},
        {{"--png", "a.png", "--scale", "9"},
            "korvel-sim: bad number for --scale: 9 (a whole factor, 1 to 8)"},
        {{"--png", "a.png", "--scale", "2.5"},
            "korvel-sim: bad number for --scale: 2.5 (a whole factor, 1 to 8)"},
        {{"--scale"}, "korvel-sim: --scale needs a value"},
        {{"--frames", "5", "--scale", "2"}, "korvel-sim: --scale goes with --png or --gif"},
        {{"--gif", "a.gif", "--from", "-1"}, "korvel-sim: bad number for --from: -1"},
        {{"--frames", "9", "--png", "a.png", "--from", "3"},
            "korvel-sim: --from goes with --gif (--png is the world after the last frame)"},
        {{"--frames", "9", "--gif", "a.gif", "--from", "10"},
            "korvel-sim: --from 10 is past the last frame, 9: the animation would have no picture"},
        {{"--gif", "a.gif", "--from", "1"},
            "korvel-sim: --from 1 is past the last frame, 0: the animation would have no picture"},
    };
    for (const BadCase& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_EQ(p.result, SIM_EXIT_USAGE) << c.message;
        EXPECT_EQ(p.error, c.message);
        // Looks at the line break separately, so that a message of two lines fails even if the
        // table were changed to expect it.
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}

// The first picture after from frames, then after every that many: from 0
// the world as it starts, and no picture before from.
TEST(GifPictureDue, FromAndEvery)
{
    // Counts before from need their own test. With done 1 and from 7, an unsigned subtraction
    // wraps to 18446744073709551610, a multiple of 10, and would wrongly make a picture due.
    std::vector<uint64_t> due;
    for (uint64_t done = 0; done <= 30; ++done)
        if (GifPictureDue(done, 7, 10))
            due.push_back(done);
    EXPECT_EQ(due, (std::vector<uint64_t>{7, 17, 27}));
    EXPECT_TRUE(GifPictureDue(0, 0, 2));
    EXPECT_FALSE(GifPictureDue(1, 0, 2));
    // At the top of the range from + every would overflow, yet the picture at from itself is due.
    // In the next check a step of 1 divides any difference, so only the comparison with from can
    // refuse it.
    EXPECT_TRUE(GifPictureDue(UINT64_MAX, UINT64_MAX, 21845));
    EXPECT_FALSE(GifPictureDue(UINT64_MAX - 1, UINT64_MAX, 1));
}

TEST(MagnifyCells, EachCellASquare)
{
    const uint8_t cells[] = {0, 1, 2, 3, 2, 1};
    // Starts with a stale byte to show that the result replaces the vector's contents and is not
    // appended to them.
    std::vector<uint8_t> picture = {9};
    MagnifyCells(cells, 3, 2, 2, picture);
    EXPECT_EQ(picture,
        (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, //
            3, 3, 2, 2, 1, 1, 3, 3, 2, 2, 1, 1}));
    // Reuses the vector that now holds 24 bytes: at scale 1 it must shrink to the 6 cells, copied
    // as they are.
    MagnifyCells(cells, 3, 2, 1, picture);
    EXPECT_EQ(picture, (std::vector<uint8_t>(cells, cells + 6)));
}

TEST(SimProgress, TheLine)
{
    struct Case {
        uint64_t done, total, elapsedMs;
        const char* line;
    };
    // Percentages and rates are cut, the time left is rounded up. In the first case 93093 frames
    // remain at 6907 a second, 13.48 s, shown as 14; 999999 of 1000000 stays at 99.9 %. With no
    // frame done there is no rate to reckon with, so the time is unknown. The counts near 10^17
    // would overflow 64 bits if simply multiplied by 1000.
    const std::vector<Case> cases = {
        {6907, 100000, 1000, "frame 6907 of 100000 (6.9 %), 6907 frames/s, 0:00:14 left"},
        {50000, 99999999999, 1000, "frame 50000 of 99999999999 (0.0 %), 50000 frames/s, 23 d 3:33:19 left"},
        // Neither 100 % nor no time left before the end.
        {999999, 1000000, 10000, "frame 999999 of 1000000 (99.9 %), 100000 frames/s, 0:00:01 left"},
        {1000000, 1000000, 10000, "frame 1000000 of 1000000 (100.0 %), 100000 frames/s, 0:00:00 left"},
        {99999999999999999, 100000000000000000, 1000,
            "frame 99999999999999999 of 100000000000000000 (99.9 %), 100000000000000000 frames/s, 0:00:01 "
            "left"},
        {0, 500, 1500, "frame 0 of 500 (0.0 %), time left unknown"},
        // Beyond what seconds as a 64-bit count hold, held at 9e15 seconds.
        {1, UINT64_MAX, 1000000,
            "frame 1 of 18446744073709551615 (0.0 %), 0 frames/s, 104166666666 d 16:00:00 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLine(c.done, c.total, c.elapsedMs), c.line);
}

// A text the progress asked to have written, and when, in milliseconds since the start of the run.
struct Shown {
    uint64_t atMs;
    std::string text;
};

// Runs total frames, the frame after done frames ending at msAfter(done),
// and collects what the progress writes.
std::vector<Shown> Simulate(uint64_t total, const std::function<uint64_t(uint64_t)>& msAfter,
    size_t width = 0, std::string* end = nullptr)
{
    SimProgress progress;
    // The clock starts at 5000, not 0, so code that took the current time for the elapsed time
    // would give wrong lines. A width of 0 sets no limit.
    StartProgress(progress, total, 5000, width);
    std::vector<Shown> shown;
    std::string text;
    for (uint64_t done = 0; done < total; ++done) {
        // msAfter is not asked about frame 0, which falls at the start itself. The loop stops
        // before done reaches total, so the finished run is never stepped; only EndProgress
        // follows it.
        const uint64_t now = 5000 + (done == 0 ? 0 : msAfter(done));
        if (StepProgress(progress, done, now, text))
            shown.push_back({now - 5000, text});
    }
    if (end != nullptr)
        *end = EndProgress(progress);
    return shown;
}

std::vector<uint64_t> Times(const std::vector<Shown>& shown)
{
    std::vector<uint64_t> times;
    for (const Shown& s : shown)
        times.push_back(s.atMs);
    return times;
}

TEST(SimProgress, OnlyForRunsOfMoreThanAFewSecondsAndOnceASecond)
{
    const auto steady = [](uint64_t done) { return done; }; // a frame a millisecond
    std::string end;
    // One frame decides: after 1000 ms a run of 3000 frames has 2 s left and shows its line, while
    // one of 2999 has 1.999 s left and stays silent. A run that showed nothing has nothing to
    // clear, so its end is empty.
    EXPECT_TRUE(Simulate(2999, steady, 0, &end).empty());
    EXPECT_EQ(end, "");
    EXPECT_EQ(Times(Simulate(3000, steady)), (std::vector<uint64_t>{1000, 2000}));
    // Shown to the end once it shows, its last second included.
    EXPECT_EQ(Times(Simulate(4500, steady)), (std::vector<uint64_t>{1000, 2000, 3000, 4000}));
    // Judged again while nothing shows: fast in its first second, then slow.
    const auto slowing = [](uint64_t done) { return done < 1000 ? done : 1000 + (done - 1000) * 5; };
    // At 1000 ms, 1500 frames are left at 1000 a second, 1.5 s, too little to show. At 2000 ms
    // only 1200 are done, the mean is 600 a second and about 2.2 s remain, so the lines begin.
    // Nothing shows between, because the judgement too is made once a second.
    EXPECT_EQ(
        Times(Simulate(2500, slowing)), (std::vector<uint64_t>{2000, 3000, 4000, 5000, 6000, 7000, 8000}));
    // Kept once shown, though the run then speeds up and ends within 3 s.
    const auto speeding = [](uint64_t done) { return done < 500 ? done * 2 : 1000 + (done - 500); };
    // At 1000 ms 500 of 2000 frames are done, which promises 3 s more. The line at 2000 ms appears
    // although just 500 ms then remain.
    EXPECT_EQ(Times(Simulate(2000, speeding)), (std::vector<uint64_t>{1000, 2000}));
    // Frames of 700 ms: each line waits a full second after the one before.
    const auto slow = [](uint64_t done) { return done * 700; };
    // Frames end at 700, 1400, 2100 ms and so on. The one at 2100 is only 700 ms after the line at
    // 1400, so the next line waits for 2800.
    EXPECT_EQ(Times(Simulate(8, slow)), (std::vector<uint64_t>{1400, 2800, 4200}));
}

TEST(SimProgress, EachLineCoversTheOneBeforeAndTheEndClearsIt)
{
    // 10000 frames a second for 3 s, then 900: the mean rate loses a digit
    // and the line shrinks.
    const auto fastThenSlow = [](uint64_t done) {
        return done <= 30000 ? done / 10 : 3000 + (done - 30000) * 10 / 9;
    };
    std::string end;
    const std::vector<Shown> shown = Simulate(40000, fastThenSlow, 0, &end);
    size_t before = 0;
    bool shrank = false;
    for (const Shown& s : shown) {
        ASSERT_EQ(s.text.rfind("\rframe ", 0), 0u) << s.text;
        // The count is read back from the text, after the 7 characters of "\rframe ", because ten
        // frames share a millisecond here and the time alone does not tell which one was shown.
        const uint64_t done = std::stoull(s.text.substr(7));
        const std::string line = ProgressLine(done, 40000, s.atMs);
        shrank = shrank || line.size() < before;
        // A shorter line is filled with blanks up to the length of the one before, or that line's
        // last characters would stay on the console. The length kept for the next round leaves out
        // the blanks, since they need no covering.
        EXPECT_EQ(s.text, "\r" + line + std::string(before > line.size() ? before - line.size() : 0, ' '));
        before = line.size();
    }
    // Without a line that shrank, the padding above would never have been put to the test.
    EXPECT_TRUE(shrank);
    // Returns, overwrites the last line with blanks and returns again, which leaves the cursor at
    // the start of an empty line.
    EXPECT_EQ(end, "\r" + std::string(before, ' ') + "\r");
}

TEST(SimProgress, ANarrowConsoleLosesWholeFieldsNotCharacters)
{
    struct Case {
        size_t columns;
        const char* line;
    };
    // The whole line has 57 characters; the rate goes first, then the frame
    // count, then the time left.
    const std::vector<Case> cases = {
        {57, "frame 6907 of 100000 (6.9 %), 6907 frames/s, 0:00:14 left"},
        {56, "frame 6907 of 100000 (6.9 %), 0:00:14 left"},
        {42, "frame 6907 of 100000 (6.9 %), 0:00:14 left"},
        {41, "6.9 %, 0:00:14 left"},
        {19, "6.9 %, 0:00:14 left"},
        {18, "6.9 %"},
        {5, "6.9 %"},
        {4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLine(6907, 100000, 1000, c.columns), c.line) << c.columns << " columns";
    // With no rate to drop, the whole line takes 41 columns; one less costs the frame count at
    // once.
    EXPECT_EQ(ProgressLine(0, 500, 1500, 41), "frame 0 of 500 (0.0 %), time left unknown");
    EXPECT_EQ(ProgressLine(0, 500, 1500, 40), "0.0 %, time left unknown");

    // On a console exactly as wide as the whole line, which would wrap
    // there, each line keeps a column short, and still covers the one before.
    const auto steady = [](uint64_t done) { return done * 20; };
    const std::vector<Shown> unlimited = Simulate(500, steady);
    ASSERT_FALSE(unlimited.empty());
    // The first text has no padding yet, so its size less the carriage return is the exact width
    // of the whole line.
    const size_t columns = unlimited[0].text.size() - 1;
    const std::vector<Shown> shown = Simulate(500, steady, columns);
    ASSERT_GE(shown.size(), 2u);
    for (const Shown& s : shown) {
        // Frames are 20 ms apart, so here the time does give the frame count exactly.
        const uint64_t done = s.atMs / 20;
        const std::string line = ProgressLine(done, 500, s.atMs, columns - 1);
        // Only the beginning is compared, as blanks that cover a longer earlier line may follow.
        EXPECT_EQ(s.text.substr(0, line.size() + 1), "\r" + line);
        EXPECT_LT(line.size(), columns);
        EXPECT_NE(line.find(" left"), std::string::npos) << line;
    }
    // The one column kept free is enough to cost the first line its rate, the first field to go.
    EXPECT_EQ(shown[0].text.find("frames/s"), std::string::npos) << shown[0].text;
}

} // namespace
