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
#include "support/scratch_file.h"

namespace {

// A line's findings as "REASON: why" lines, one a finding.
std::string Told(const std::vector<LintFinding>& findings)
{
    // The enum value of a finding's reason is the index here, so these names must keep the order
    // of the enum in script_lint.h. A reason added there needs its name at the same place, or the
    // lookup picks a wrong name or runs past the array.
    static constexpr const char* NAMES[] = {"UNKNOWN_WORD", "FIELD_COUNT", "LONG_FIELD", "COLOUR", "OUTSIDE",
        "NEGATIVE_PEN", "NUMBER_TAIL", "IGNORED_TAIL", "LONG_LINE"};
    std::string told;
    // The line feed closes every finding, so a line with three findings gives three lines in the
    // vector's order, and a line with none gives the empty string that the tables below expect for
    // silence.
    for (const LintFinding& f : findings)
        told += std::string(NAMES[static_cast<int>(f.reason)]) + ": " + f.why + "\n";
    return told;
}

// Lints one line with a fresh LintState, so a PENWIDTH in one case cannot change the verdict on
// the next and the table rows may stand in any order. The text goes in as a C string, so a zero
// byte would cut it short; zero bytes are tested through LintOf instead.
std::string LintAlone(const std::string& text)
{
    LintState state;
    return Told(LintScriptLine(text.c_str(), 1, state));
}

const std::string FIGURE_FIELDS = "6 fields or more, the word, four numbers and the colour";
const std::string PEN_FIELDS = "exactly 2 fields, the word and the width";
// Ends in its own line feed, unlike the two strings above, so expectations for several number
// fields can simply be joined.
const std::string NOT_A_DIGIT = ": a number ends at its first byte that is not a digit\n";

// A line that does nothing is told by one finding, even where more could be said: the ellipse with
// colour -1 also has a stray 9 after the colour, yet the colour alone is reported.
TEST(LintScriptLine, LinesThatDoNothing)
{
    // Blanks separate fields, and one at the end opens an empty field, so "PENWIDTH 3 " counts 3.
    // A control byte ends the count: "BOX 1 2\x01 3 4 1" has 3 fields. Counts stop at "8 or more",
    // though the PENWIDTH line with nine numbers has 10. FILLELLIPSEXYZW is exactly 15 bytes, the
    // shortest field that voids a line, and a long field voids it even after the colour, where
    // other text would merely be ignored.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" ;LINE 0 100 50 100 1\n",
            "UNKNOWN_WORD: unknown word \";LINE\" (a comment's ; must be the line's first byte)\n"},
        {"circle 1 2 3 4 1\n", "UNKNOWN_WORD: unknown word \"CIRCLE\"\n"},
        {"\tLINE 0 100 50 100 1\n",
            "UNKNOWN_WORD: no command word (a tab or other control byte comes first)\n"},
        {"PENWIDTH\n", "FIELD_COUNT: PENWIDTH takes " + PEN_FIELDS + "; this line has 1\n"},
        {"PENWIDTH 3 4\n", "FIELD_COUNT: PENWIDTH takes " + PEN_FIELDS + "; this line has 3\n"},
        {"PENWIDTH 3 \n",
            "FIELD_COUNT: PENWIDTH takes " + PEN_FIELDS +
                "; this line has 3 (the blank at the end of the line adds an empty field)\n"},
        {"PENWIDTH 1 2 3 4 5 6 7 8 9\n",
            "FIELD_COUNT: PENWIDTH takes " + PEN_FIELDS + "; this line has 8 or more\n"},
        {"LINE 0 100 50 100\n", "FIELD_COUNT: LINE takes " + FIGURE_FIELDS + "; this line has 5\n"},
        {"fillbox\t1 2 3 4 1\n",
            "FIELD_COUNT: FILLBOX takes " + FIGURE_FIELDS + "; this line has 1 (a tab ends the line)\n"},
        {"BOX 1 2\x01 3 4 1\n",
            "FIELD_COUNT: BOX takes " + FIGURE_FIELDS +
                "; this line has 3 (the control byte 0x01 ends the line)\n"},
        {"BOX 10 10 20 20 1 ;a-very-long-note\n",
            "LONG_FIELD: field 7 has 15 bytes or more, which voids the whole line\n"},
        {"LINE 0 100 50 100 000000000000001\n",
            "LONG_FIELD: field 6 has 15 bytes or more, which voids the whole line\n"},
        {"FILLELLIPSEXYZW 1\n", "LONG_FIELD: field 1 has 15 bytes or more, which voids the whole line\n"},
        {"LINE 0 380 300 380 7\n", "COLOUR: colour 7 is outside 0..3\n"},
        {"ellipse 1 2 3 4 -1 9\n", "COLOUR: colour -1 is outside 0..3\n"},
    };
    // PrintToString escapes tabs and control bytes, so a failure shows which case it was.
    for (const auto& [text, told] : cases)
        EXPECT_EQ(LintAlone(text), told) << testing::PrintToString(text);
}

// Each side of the Surface, a ring round all of it, and figures that reach
// in by their last cell; a one-cell line's cells run from end to end, a
// box's to right - 1 and bottom - 1.
TEST(LintScriptLine, FiguresWhollyOutsideTheSurface)
{
    const auto outside = [](const char* noun) {
        return std::string("OUTSIDE: the ") + noun +
            " lies wholly outside the Surface (x 0..335, y 0..401) and draws nothing\n";
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BOX 500 500 600 600 1\n", outside("box")},
        {"FILLBOX 336 0 400 50 1\n", outside("box")},
        {"BOX 10 -30 20 0 1\n", outside("box")},
        {"ellipse 10 402 20 500 1\n", outside("ellipse")},
        {"LINE -50 10 -1 300 1\n", outside("line")},
        {"BOX -10 -10 400 500 1\n", outside("box")},
        {"ELLIPSE -5000 -5000 5000 5000 1\n", outside("ellipse")},
        {"FILLBOX 335 10 340 20 0\n", ""},
        {"BOX -10 10 1 20 1\n", ""},
        {"LINE -50 10 0 300 1\n", ""},
        {"LINE 400 401 -400 401 1\n", ""},
        {"FILLELLIPSE -1000000 -1000000 1000000 1000000 0\n", ""},
    };
    for (const auto& [text, told] : cases)
        EXPECT_EQ(LintAlone(text), told) << text;
}

// Lines that run, but not as they read; and what runs as it reads, and
// comments and blank lines, tell nothing.
TEST(LintScriptLine, LinesThatRunOtherwiseThanTheyRead)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LINE 1.5 2 3 4 1\n", "NUMBER_TAIL: field 2, \"1.5\", is read as 1" + NOT_A_DIGIT},
        {"LINE 0x10 5 20 5 1\n", "NUMBER_TAIL: field 2, \"0x10\", is read as 0" + NOT_A_DIGIT},
        {"LINE +5 -3 12AB 9 1\n", "NUMBER_TAIL: field 4, \"12AB\", is read as 12" + NOT_A_DIGIT},
        {"box ten 1 - 3 1x\n",
            "NUMBER_TAIL: field 2, \"ten\", is read as 0" + NOT_A_DIGIT +
                "NUMBER_TAIL: field 4, \"-\", is read as 0" + NOT_A_DIGIT +
                "NUMBER_TAIL: field 6, \"1x\", is read as 1" + NOT_A_DIGIT},
        {"PENWIDTH 3px\n", "NUMBER_TAIL: field 2, \"3px\", is read as 3" + NOT_A_DIGIT},
        {"LINE 0 100 50 100 \n",
            "NUMBER_TAIL: field 6 is empty and is read as 0 (the blank at the end of the line adds an empty "
            "field)\n"},
        {"LINE 10 10 20 20 1 ; a wall\n",
            "IGNORED_TAIL: the fields after the colour are ignored: \"; a wall\"\n"},
        {"LINE 0 100 50 100 1 2 3 4 5 6 \n",
            "IGNORED_TAIL: the fields after the colour are ignored: \"2 3 4 5 6\"\n"},
        {"FILLBOX 1 2 3 4 1\t; a wall\n",
            "IGNORED_TAIL: a tab ends the line, and what follows is ignored: \"; a wall\"\n"},
        {"PENWIDTH 3\x02thick\n",
            "IGNORED_TAIL: the control byte 0x02 ends the line, and what follows is ignored: \"thick\"\n"},
        {"PENWIDTH -5\n",
            "NEGATIVE_PEN: a width below 0 draws as its magnitude: lines and outlines 5 cells wide\n"},
        {"PENWIDTH -2147483648\n",
            "NEGATIVE_PEN: a width below 0 draws as its magnitude: lines and outlines 2147483648 cells "
            "wide\n"},
        {"LINE 9 9 9 9 1 2.5 x 7\n", "IGNORED_TAIL: the fields after the colour are ignored: \"2.5 x 7\"\n"},
        {"LINE 0 100 50 100 00000000000003", ""},
        {"LINE 0 100 50 100 1 \n", ""},
        {"FILLBOX 1 2 3 4 1\t \n", ""},
        {"PENWIDTH 0\n", ""},
        {"PENWIDTH +7\n", ""},
        {";LINE 0 100 50 100 1\n", ""},
        {";\n", ""},
        {"\n", ""},
        {" \t  \n", ""},
    };
    for (const auto& [text, told] : cases)
        EXPECT_EQ(LintAlone(text), told) << testing::PrintToString(text);
}

// Runs the whole-file lint over content, byte for byte, under the name s.txt that starts every
// expected line. The report is returned and the number of findings goes to reported.
std::string LintOf(const std::string& content, int& reported)
{
    std::FILE* file = ScratchFileOf(content);
    if (file == nullptr) {
        // ADD_FAILURE records the failure without returning, since gtest's fatal assertions work
        // only in functions that return void. The -1 then matches no expected count, so a caller
        // that expects an empty report still fails on the number.
        ADD_FAILURE() << "no scratch file";
        reported = -1;
        return {};
    }
    std::string report;
    reported = LintScript(file, "s.txt", report);
    std::fclose(file);
    return report;
}

// The expectations add the first byte of the piece, counted from 1. Pieces are 254 bytes, so the
// second starts at 255 and the third at 2 * 254 + 1 = 509.
const std::string LONGER = "the line is longer than 254 bytes, and Korvel reads it from its byte ";

// Each piece after a line's 254th byte is told with what it does: a comment's
// tail that draws, a tail that does nothing, the third piece of a long line;
// a tail of blanks does nothing and is not told.
TEST(LintScript, NumbersLinesAndThePiecesOfLongLines)
{
    const std::string longLine =
        "LINE 1 2 3 4 1" + std::string(240, ' ') + "XX" + std::string(44, ' ') + "\n";
    ASSERT_EQ(longLine.size(), 301u);
    // The semicolon and 253 dashes fill the first piece, so BOX opens the second without a comment
    // mark before it and draws.
    const std::string longComment = ";" + std::string(253, '-') + "BOX 10 10 20 20 1\n";
    // 10 bytes and 498 blanks put box at byte 509. The first piece keeps 244 of the blanks, which
    // add an empty field to PENWIDTH; the second is all blanks and goes untold.
    const std::string threePieces = "PENWIDTH 2" + std::string(498, ' ') + "box 1 2 3 4 9\n";
    const std::string blankTail = "BOX 1 2 3 4 1" + std::string(250, ' ') + "\n";
    int reported = 0;
    const std::string report = LintOf("; walls\nLINE 0 1 2 3 1\n" + longLine + "BOX 1\tx\n" + longComment +
            threePieces + blankTail + "BOX 1 2 3 4 1",
        reported);
    EXPECT_EQ(report,
        "s.txt:3 (piece 2): \"XX" + std::string(44, ' ') + "\": " + LONGER +
            "255 on as a line of its own, which does nothing: unknown word \"XX\"\n"
            "s.txt:4: \"BOX 1\\x09x\": BOX takes 6 fields or more, the word, four numbers and the colour; "
            "this line has 2 (a tab ends the line)\n"
            "s.txt:5 (piece 2): \"BOX 10 10 20 20 1\": " +
            LONGER + "255 on as a line of its own, which draws a box's outline\n" + "s.txt:6: \"PENWIDTH 2" +
            std::string(244, ' ') + "\": PENWIDTH takes " + PEN_FIELDS +
            "; this line has 3 (the blank at the end of the line adds an empty field)\n" +
            "s.txt:6 (piece 3): \"box 1 2 3 4 9\": " + LONGER +
            "509 on as a line of its own, which does nothing: colour 9 is outside 0..3\n");
    EXPECT_EQ(reported, 5);
}

// Whether a line reaches the Surface depends on the pen that the lines
// before it set: 9 cells wide, a line 3 cells left of it still draws.
TEST(LintScript, ThePenWidthCarriesToTheLinesAfter)
{
    int reported = 0;
    // The same LINE stands under three pen states: the one a file starts with, width 9, and width
    // 1. The last shows that a new PENWIDTH replaces the old width, so a wide pen does not linger.
    const std::string report = LintOf("LINE -3 10 -3 50 1\nPENWIDTH 9\nLINE -3 10 -3 50 1\nPENWIDTH 1\n"
                                      "LINE -3 10 -3 50 1\n",
        reported);
    const std::string outside = "\"LINE -3 10 -3 50 1\": the line lies wholly outside the Surface (x 0..335, "
                                "y 0..401) and draws nothing\n";
    EXPECT_EQ(report, "s.txt:1: " + outside + "s.txt:5: " + outside);
    EXPECT_EQ(reported, 2);
}

// Guards the line count at two places where a reader working in fixed pieces can slip: a line feed
// as the last byte of a piece, and a zero byte that ends a C string early.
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
    // Starts at -1 so that the 0 expected below has to come from LintScript.
    int reported = -1;
    EXPECT_EQ(LintOf("", reported), "");
    EXPECT_EQ(reported, 0);
}

// The plain files are checked first with ASSERT, since their reports are the yardstick for the
// variants; a wrong yardstick would make every later comparison meaningless.
TEST(LintScript, EveryEncodingAndLineEndReportsAsThePlainFile)
{
    const std::string clean = "PENWIDTH 3\nLINE 20 200 150 260 1\nPENWIDTH 0\nbox 200 150 300 220 1\n"
                              "FILLELLIPSE 60 300 120 340 1\nFILLBOX 150 120 180 130 0\n";
    // The comment holds a character of three UTF-8 bytes and one of four, which becomes a
    // surrogate pair in UTF-16. The empty third line shows up any line end counted twice or lost.
    // XX starts at byte 14 + 240 + 1 = 255, and the report must say 255 for UTF-16 files too, so
    // pieces are measured in the converted text, not in the file's bytes.
    const std::string dirty = "; 业 walls 😀\nPENWIDTH 3 \n\ncircle 1 2 3 4 1\nLINE 1 2 3 4 1" +
        std::string(240, ' ') + "XX\nLINE\t1 2 3 4 1\nBOX 1 2 3 4 7";
    const std::string dirtyReport =
        "s.txt:2: \"PENWIDTH 3 \": PENWIDTH takes exactly 2 fields, the word and the width; this line has 3 "
        "(the blank at the end of the line adds an empty field)\n"
        "s.txt:4: \"circle 1 2 3 4 1\": unknown word \"CIRCLE\"\n"
        "s.txt:5 (piece 2): \"XX\": the line is longer than 254 bytes, and Korvel reads it from its byte 255 "
        "on as a line of its own, which does nothing: unknown word \"XX\"\n"
        "s.txt:6: \"LINE\\x091 2 3 4 1\": LINE takes 6 fields or more, the word, four numbers and the "
        "colour; this line has 1 (a tab ends the line)\n"
        "s.txt:7: \"BOX 1 2 3 4 7\": colour 7 is outside 0..3\n";
    int reported = 0;
    ASSERT_EQ(LintOf(clean, reported), "");
    ASSERT_EQ(LintOf(dirty, reported), dirtyReport);
    ASSERT_EQ(reported, 5);
    // Both pairs must deduce to the same type for the braced list to compile, hence c_str() beside
    // the plain literal.
    for (const auto& [text, report] : {std::pair{clean, ""}, std::pair{dirty, dirtyReport.c_str()}})
        for (const ScriptVariant& v : ScriptVariants(text)) {
            EXPECT_EQ(LintOf(v.bytes, reported), report) << v.name;
            EXPECT_EQ(reported, text == clean ? 0 : 5) << v.name;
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
        // Every finding is one line of the report, the Ctrl-Z line included, so the count must
        // equal the number of line feeds.
        EXPECT_EQ(reported, static_cast<int>(std::count(report.begin(), report.end(), '\n')));
    }
}

} // namespace
