// korvel-sim's command line: what is accepted, and the one-line errors.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/sim_options.h"

namespace {

struct Parsed {
    int result;
    SimOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "korvel-sim");
    Parsed p;
    p.result = ParseSimOptions(static_cast<int>(args.size()), args.data(), p.options, p.error);
    return p;
}

TEST(SimOptions, DefaultsWithNoArguments)
{
    const Parsed p = Parse({});
    EXPECT_EQ(p.result, SIM_EXIT_OK);
    EXPECT_TRUE(p.options.script.empty());
    EXPECT_FALSE(p.options.seedGiven);
    EXPECT_EQ(p.options.frames, 0u);
    EXPECT_TRUE(p.options.png.empty());
    EXPECT_FALSE(p.options.lint || p.options.bench || p.options.help);
}

TEST(SimOptions, EveryOptionTogether)
{
    const Parsed p = Parse({"--script", "a b.txt", "--seed", "4294967295", "--frames", "1000000", "--png",
        "out.png", "--lint", "--bench", "--help"});
    ASSERT_EQ(p.result, SIM_EXIT_OK) << p.error;
    EXPECT_EQ(p.options.script, "a b.txt");
    EXPECT_TRUE(p.options.seedGiven);
    EXPECT_EQ(p.options.seed, 4294967295u);
    EXPECT_EQ(p.options.frames, 1000000u);
    EXPECT_EQ(p.options.png, "out.png");
    EXPECT_TRUE(p.options.lint && p.options.bench && p.options.help);
}

struct BadCase {
    std::vector<const char*> args;
    const char* message;
};

TEST(SimOptions, UsageErrorsAreOneLineAndExitTwo)
{
    const std::vector<BadCase> cases = {
        {{"--sede", "1"}, "korvel-sim: unknown option: --sede"},
        {{"-h"}, "korvel-sim: unknown option: -h"},
        {{"extra"}, "korvel-sim: unknown option: extra"},
        {{"--seed"}, "korvel-sim: --seed needs a value"},
        {{"--png"}, "korvel-sim: --png needs a value"},
        {{"--seed", "4294967296"}, "korvel-sim: bad number for --seed: 4294967296"},
        {{"--seed", "-1"}, "korvel-sim: bad number for --seed: -1"},
        {{"--seed", ""}, "korvel-sim: bad number for --seed: "},
        {{"--frames", "12x"}, "korvel-sim: bad number for --frames: 12x"},
        {{"--frames", "+5"}, "korvel-sim: bad number for --frames: +5"},
        {{"--frames", "18446744073709551616"}, "korvel-sim: bad number for --frames: 18446744073709551616"},
    };
    for (const BadCase& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_EQ(p.result, SIM_EXIT_USAGE) << c.message;
        EXPECT_EQ(p.error, c.message);
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}

} // namespace
