// The lint of korvel-sim: for each kind of line that does nothing, the reason
// and the words; how a file's lines and long lines' pieces are numbered,
// whatever its encoding and line ends; and where a Ctrl-Z ends the script.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "script/scene_script_variants.h"
#include "script/script_lint.h"

namespace {

struct LintCase {
    const char* text;
    LintReason reason;
    const char* why;
};

TEST(LintScriptLine, EveryReasonAndTheLinesThatAct)
{
    const std::string longColour = "LINE 0 100 50 100 000000000000001\n";
    const std::vector<LintCase> cases = {
        {";LINE 0 100 50 100 1\n", LintReason::COMMENT, "a comment"},
        {";\n", LintReason::COMMENT, "a comment"},
        {" ;LINE 0 100 50 100 1\n", LintReason::UNKNOWN_WORD, "unknown word \";LINE\""},
        {"circle 1 2 3 4 1\n", LintReason::UNKNOWN_WORD, "unknown word \"CIRCLE\""},
        {"\n", LintReason::UNKNOWN_WORD,
            "no command word (the line is empty, or a tab or other control byte comes first)"},
        {"\tLINE 0 100 50 100 1\n", LintReason::UNKNOWN_WORD,
            "no command word (the line is empty, or a tab or other control byte comes first)"},
        {"PENWIDTH\n", LintReason::FIELD_COUNT,
            "PENWIDTH takes exactly 2 fields, the word and the width; this line has 1"},
        {"PENWIDTH 3 4\n", LintReason::FIELD_COUNT,
            "PENWIDTH takes exactly 2 fields, the word and the width; this line has 3"},
        {"PENWIDTH 3 \n", LintReason::FIELD_COUNT,
            "PENWIDTH takes exactly 2 fields, the word and the width; this line has 3"
            " (the blank at the end of the line adds an empty field)"},
        {"PENWIDTH 1 2 3 4 5 6 7 8 9\n", LintReason::FIELD_COUNT,
            "PENWIDTH takes exactly 2 fields, the word and the width; this line has 8 or more"},
        {"LINE 0 100 50 100\n", LintReason::FIELD_COUNT,
            "LINE takes 6 fields or more, the word, four numbers and the colour; this line has 5"},
        {"fillbox\t1 2 3 4 1\n", LintReason::FIELD_COUNT,
            "FILLBOX takes 6 fields or more, the word, four numbers and the colour; this line has 1"
            " (a tab ends the line)"},
        {"BOX 1 2\x01 3 4 1\n", LintReason::FIELD_COUNT,
            "BOX takes 6 fields or more, the word, four numbers and the colour; this line has 3"
            " (the control byte 0x01 ends the line)"},
        {"BOX 10 10 20 20 1 ;a-very-long-note\n", LintReason::LONG_FIELD,
            "field 7 has 15 bytes or more, which voids the whole line"},
        {longColour.c_str(), LintReason::LONG_FIELD,
            "field 6 has 15 bytes or more, which voids the whole line"},
        {"FILLELLIPSEXYZW 1\n", LintReason::LONG_FIELD,
            "field 1 has 15 bytes or more, which voids the whole line"},
        {"LINE 0 380 300 380 7\n", LintReason::COLOUR, "colour 7 is outside 0..3"},
        {"ellipse 1 2 3 4 -1 9\n", LintReason::COLOUR, "colour -1 is outside 0..3"},
        {"LINE 0 100 50 100 1 2 3\n", LintReason::ACTS, ""},
        {"BOX 10 10 20 20 1 ;note\n", LintReason::ACTS, ""},
        {"LINE 0 100 50 100 00000000000003", LintReason::ACTS, ""},
        {"PENWIDTH -5\n", LintReason::ACTS, ""},
        {"FILLELLIPSE -1000000 -1000000 1000000 1000000 0\n", LintReason::ACTS, ""},
    };
    for (const LintCase& c : cases) {
        const LintVerdict verdict = LintScriptLine(c.text);
        EXPECT_EQ(verdict.reason, c.reason) << '"' << c.text << '"';
        EXPECT_EQ(verdict.why, c.why) << '"' << c.text << '"';
    }
}

std::string LintOf(const std::string& content, int& reported)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), file);
    std::rewind(file);
    std::string report;
    reported = LintScript(file, "s.txt", report);
    std::fclose(file);
    return report;
}

TEST(LintScript, NumbersLinesAndThePiecesOfLongLines)
{
    // Line 3 is 300 bytes: its first 254 bytes are one piece, which draws;
    // the rest is a second piece of its own, here without a command word.
    const std::string longLine =
        "LINE 1 2 3 4 1" + std::string(240, ' ') + "XX" + std::string(44, ' ') + "\n";
    ASSERT_EQ(longLine.size(), 301u);
    int reported = 0;
    const std::string report =
        LintOf("; walls\nLINE 0 1 2 3 1\n" + longLine + "BOX 1\tx\nBOX 1 2 3 4 1", reported);
    EXPECT_EQ(report,
        "s.txt:1: \"; walls\": a comment\n"
        "s.txt:3 (piece 2): \"XX" +
            std::string(44, ' ') +
            "\": unknown word \"XX\"\n"
            "s.txt:4: \"BOX 1\\x09x\": BOX takes 6 fields or more, the word, four numbers and the colour; "
            "this line "
            "has 2 (a tab ends the line)\n");
    EXPECT_EQ(reported, 3);
}

TEST(LintScript, ZeroBytesAndALineFeedAtThePieceEnd)
{
    // 253 bytes and the line feed fill one piece exactly; a zero byte inside
    // a line hides the rest from the parser, and the line still ends there.
    const std::string full = "PENWIDTH 3" + std::string(243, ' ') + "\n";
    ASSERT_EQ(full.size(), 254u);
    int reported = 0;
    const std::string report = LintOf(full + std::string("BOX\0 1 2 3 4 1\n", 15) + "nope\n", reported);
    EXPECT_EQ(report,
        "s.txt:1: \"PENWIDTH 3" + std::string(243, ' ') +
            "\": PENWIDTH takes exactly 2 fields, the word and the width; this line has 3 (the blank at the "
            "end of "
            "the line adds an empty field)\n"
            "s.txt:2: \"BOX\": BOX takes 6 fields or more, the word, four numbers and the colour; this line "
            "has 1\n"
            "s.txt:3: \"nope\": unknown word \"NOPE\"\n");
    EXPECT_EQ(reported, 3);
}

TEST(LintScript, AnEmptyFileReportsNothing)
{
    int reported = -1;
    EXPECT_EQ(LintOf("", reported), "");
    EXPECT_EQ(reported, 0);
}

TEST(LintScript, EveryEncodingAndLineEndReportsAsThePlainFile)
{
    const std::string clean = "PENWIDTH 3\nLINE 20 200 150 260 1\nPENWIDTH 0\nbox 200 150 300 220 1\n"
                              "FILLELLIPSE 60 300 120 340 1\nFILLBOX 150 120 180 130 0\n";
    const std::string dirty = "; 业 walls 😀\nPENWIDTH 3 \n\ncircle 1 2 3 4 1\nLINE 1 2 3 4 1" +
        std::string(240, ' ') + "XX\nLINE\t1 2 3 4 1\nBOX 1 2 3 4 7";
    const std::string dirtyReport =
        "s.txt:1: \"; 业 walls 😀\": a comment\n"
        "s.txt:2: \"PENWIDTH 3 \": PENWIDTH takes exactly 2 fields, the word and the width; this line has 3 "
        "(the blank at the end of the line adds an empty field)\n"
        "s.txt:3: \"\": no command word (the line is empty, or a tab or other control byte comes first)\n"
        "s.txt:4: \"circle 1 2 3 4 1\": unknown word \"CIRCLE\"\n"
        "s.txt:5 (piece 2): \"XX\": unknown word \"XX\"\n"
        "s.txt:6: \"LINE\\x091 2 3 4 1\": LINE takes 6 fields or more, the word, four numbers and the "
        "colour; this line has 1 (a tab ends the line)\n"
        "s.txt:7: \"BOX 1 2 3 4 7\": colour 7 is outside 0..3\n";
    int reported = 0;
    ASSERT_EQ(LintOf(clean, reported), "");
    ASSERT_EQ(LintOf(dirty, reported), dirtyReport);
    ASSERT_EQ(reported, 7);
    for (const auto& [text, report] : {std::pair{clean, ""}, std::pair{dirty, dirtyReport.c_str()}})
        for (const ScriptVariant& v : ScriptVariants(text)) {
            EXPECT_EQ(LintOf(v.bytes, reported), report) << v.name;
            EXPECT_EQ(reported, text == clean ? 0 : 7) << v.name;
        }
}

// One more line names the line and the byte of the file where a Ctrl-Z ends
// the script; the lines before it are told as ever, none after it.
TEST(LintScript, ACtrlZBeforeTheEndIsToldWhereItStands)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LINE 0 1 2 3 1\nnope\n\x1A\ncircle 1 2 3 4 1\n",
            "s.txt:2: \"nope\": unknown word \"NOPE\"\n"
            "s.txt:3: a Ctrl-Z (0x1A) at byte 21 of the file ends the script; nothing after it is read\n"},
        {"BOX 1 2 3 4 1\x1A\r\nnope\r\n",
            "s.txt:1: a Ctrl-Z (0x1A) at byte 14 of the file ends the script; nothing after it is read\n"},
        {"BOX 1 2\x1A 3 4 1\n",
            "s.txt:1: \"BOX 1 2\": BOX takes 6 fields or more, the word, four numbers and the colour; "
            "this line has 3\n"
            "s.txt:1: a Ctrl-Z (0x1A) at byte 8 of the file ends the script; nothing after it is read\n"},
        {Utf16("; a\r\nLINE 0 1 2 3 1\r\n\x1A", false) + "junk",
            "s.txt:1: \"; a\": a comment\n"
            "s.txt:3: a Ctrl-Z (0x1A) at byte 45 of the file ends the script; nothing after it is read\n"},
        {"LINE 1 2 3 4 1" + std::string(240, ' ') + "\x1A\n",
            "s.txt:1 (piece 2): a Ctrl-Z (0x1A) at byte 255 of the file ends the script; nothing after it is "
            "read\n"},
        // At the very end a Ctrl-Z hides nothing, as DOS editors wrote it.
        {"LINE 0 1 2 3 1\r\n\x1A", ""},
    };
    for (const auto& [bytes, report] : cases) {
        int reported = 0;
        EXPECT_EQ(LintOf(bytes, reported), report) << testing::PrintToString(bytes);
        EXPECT_EQ(reported, static_cast<int>(std::count(report.begin(), report.end(), '\n')));
    }
}

} // namespace
