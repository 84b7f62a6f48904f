// The scene script's reading and parsing: which fields each line yields and
// how a file is cut into pieces, on the platform-free side.
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/scene_script.h"

namespace {

struct ParseCase {
    const char* text;
    std::vector<int32_t> fields; // empty: the line is ignored (result 0)
};

void ExpectParse(const ParseCase& c)
{
    ScriptLine line;
    line.field.fill(-7777);
    const int32_t count = ParseScriptLine(c.text, line);
    ASSERT_EQ(count, static_cast<int32_t>(c.fields.size())) << '"' << c.text << '"';
    for (size_t i = 0; i < c.fields.size(); ++i)
        EXPECT_EQ(line.field[i], c.fields[i]) << '"' << c.text << "\" field " << i;
    // Fields past the count of a taken line are left as they were.
    for (size_t i = c.fields.size(); count > 0 && i < line.field.size(); ++i)
        EXPECT_EQ(line.field[i], -7777) << '"' << c.text << "\" field " << i;
}

TEST(ParseScriptLine, TheEdgeCaseBlock)
{
    const std::vector<ParseCase> cases = {
        {";LINE 0 100 50 100 1\n", {}},
        {" ;LINE 0 100 50 100 1\n", {SCRIPT_NONE, 0, 100, 50, 100, 1}},
        {"line 0 100 50 100 1\n", {SCRIPT_LINE, 0, 100, 50, 100, 1}},
        {"PENWIDTH 3\n", {SCRIPT_PENWIDTH, 3}},
        {"PENWIDTH\n", {SCRIPT_PENWIDTH}},
        {"PENWIDTH 3 4\n", {SCRIPT_PENWIDTH, 3, 4}},
        {"LINE 0 100 50 100 1 2 3\n", {SCRIPT_LINE, 0, 100, 50, 100, 1, 2, 3}},
        {"LINE 0 100 50 100\n", {SCRIPT_LINE, 0, 100, 50, 100}},
        {"BOX 10 10 20 20 1 ;note\n", {SCRIPT_BOX, 10, 10, 20, 20, 1, 0}},
        {"BOX 10 10 20 20 1 ;a-very-long-note\n", {}},
        {"LINE 0x10 5 20 5 1\n", {SCRIPT_LINE, 0, 5, 20, 5, 1}},
        {"LINE +5 -3 12AB 9 1\n", {SCRIPT_LINE, 5, -3, 12, 9, 1}},
    };
    for (const ParseCase& c : cases)
        ExpectParse(c);
}

TEST(ParseScriptLine, FieldsBlanksAndLineEnds)
{
    const std::vector<ParseCase> cases = {
        // A 15-byte field voids the line; 14 bytes are accepted.
        {"LINE 0 100 50 100 000000000000001\n", {}},
        {"LINE 0 100 50 100 00000000000001\n", {SCRIPT_LINE, 0, 100, 50, 100, 1}},
        {"LINE 0 100 50 100 1 2 000000000000003\n", {}},
        {"FILLELLIPSEXYZ 1\n", {SCRIPT_NONE, 1}},
        {"FILLELLIPSEXYZW 1\n", {}},
        // A trailing blank adds one empty field.
        {"PENWIDTH 3 \n", {SCRIPT_PENWIDTH, 3, 0}},
        {"PENWIDTH 3    ", {SCRIPT_PENWIDTH, 3, 0}},
        // Any control byte ends the line: tab, carriage return, others.
        {"LINE\t0 100 50 100 1\n", {SCRIPT_LINE}},
        {"LINE 0 100\r 50 100 1\n", {SCRIPT_LINE, 0, 100}},
        {"LINE 0 100 50 100 1\x01 2 3", {SCRIPT_LINE, 0, 100, 50, 100, 1}},
        {"", {SCRIPT_NONE}},
        {"\n", {SCRIPT_NONE}},
        {"\tLINE 0 100 50 100 1\n", {SCRIPT_NONE}},
        {"   \n", {SCRIPT_NONE}},
        // Blanks before a field are skipped, however many; ';' later is a field.
        {"   LINE    0  100 50     100 1", {SCRIPT_LINE, 0, 100, 50, 100, 1}},
        {"BOX; 1 2", {SCRIPT_NONE, 1, 2}},
        // At most eight fields are taken; the rest is not read, even a long one.
        {"LINE 1 2 3 4 5 6 7 8 9", {SCRIPT_LINE, 1, 2, 3, 4, 5, 6, 7}},
        {"LINE 1 2 3 4 5 6 7 a-field-far-too-long", {SCRIPT_LINE, 1, 2, 3, 4, 5, 6, 7}},
        // Only a to z are upper-cased; bytes above 0x7F belong to fields.
        {"fIlLeLlIpSe 1", {SCRIPT_FILLELLIPSE, 1}},
        {"LINE\xE9 1", {SCRIPT_NONE, 1}},
        {"\x82\xA0\x82\xA2 \x82\xA4 7", {SCRIPT_NONE, 0, 7}},
    };
    for (const ParseCase& c : cases)
        ExpectParse(c);
}

TEST(ParseScriptLine, NumberConversion)
{
    // Values beyond 32 bits saturate at INT32_MIN and INT32_MAX.
    const std::vector<ParseCase> cases = {
        {"X 2147483647 -2147483648 +2147483647", {SCRIPT_NONE, INT32_MAX, INT32_MIN, INT32_MAX}},
        {"X 2147483648 -2147483649 99999999999999", {SCRIPT_NONE, INT32_MAX, INT32_MIN, INT32_MAX}},
        {"X -9999999999999 +0000000000042 -0", {SCRIPT_NONE, INT32_MIN, 42, 0}},
        // The conversion stops at the first byte that is not a digit.
        {"X + - +-5 -+5 5-3 12.9 1e5", {SCRIPT_NONE, 0, 0, 0, 0, 5, 12, 1}},
        {"X ABC 0X10 -0x10", {SCRIPT_NONE, 0, 0, 0}},
    };
    for (const ParseCase& c : cases)
        ExpectParse(c);
}

TEST(ParseScriptLine, ARecordOverwritesOnlyItsOwnFields)
{
    ScriptLine line;
    ASSERT_EQ(ParseScriptLine("LINE 1 2 3 4 5 6 7", line), 8);
    ASSERT_EQ(ParseScriptLine("PENWIDTH 9", line), 2);
    const ScriptLine expected = {{SCRIPT_PENWIDTH, 9, 2, 3, 4, 5, 6, 7}};
    EXPECT_EQ(line.field, expected.field);
}

TEST(LookupScriptWord, CodesInTableOrder)
{
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"PENWIDTH", SCRIPT_PENWIDTH},
        {"LINE", SCRIPT_LINE},
        {"BOX", SCRIPT_BOX},
        {"FILLBOX", SCRIPT_FILLBOX},
        {"ELLIPSE", SCRIPT_ELLIPSE},
        {"FILLELLIPSE", SCRIPT_FILLELLIPSE},
        {"", SCRIPT_NONE},
        {"line", SCRIPT_NONE},
        {"LIN", SCRIPT_NONE},
        {"LINES", SCRIPT_NONE},
        {"FILL", SCRIPT_NONE},
        {"BOX ", SCRIPT_NONE},
    };
    for (const auto& [token, code] : cases)
        EXPECT_EQ(LookupScriptWord(token), code) << '"' << token << '"';
}

TEST(CheckScriptCommand, FieldCountsAndColoursAtTheirLimits)
{
    struct Case {
        ScriptLine line;
        int32_t count;
        ScriptVerdict verdict;
    };
    const std::vector<Case> cases = {
        {{{SCRIPT_PENWIDTH, 3}}, 1, ScriptVerdict::FIELD_COUNT},
        {{{SCRIPT_PENWIDTH, 3}}, 2, ScriptVerdict::RUNS},
        {{{SCRIPT_PENWIDTH, 3, 4}}, 3, ScriptVerdict::FIELD_COUNT},
        {{{SCRIPT_LINE, 0, 100, 50, 100}}, 5, ScriptVerdict::FIELD_COUNT},
        {{{SCRIPT_LINE, 0, 100, 50, 100, 1}}, 6, ScriptVerdict::RUNS},
        {{{SCRIPT_FILLELLIPSE, 0, 100, 50, 100, 1, 2, 3}}, 8, ScriptVerdict::RUNS},
        {{{SCRIPT_BOX, 0, 100, 50, 100, -1}}, 6, ScriptVerdict::COLOUR},
        {{{SCRIPT_BOX, 0, 100, 50, 100, 0}}, 6, ScriptVerdict::RUNS},
        {{{SCRIPT_BOX, 0, 100, 50, 100, 3}}, 6, ScriptVerdict::RUNS},
        {{{SCRIPT_BOX, 0, 100, 50, 100, 4}}, 6, ScriptVerdict::COLOUR},
        {{{SCRIPT_NONE, 0, 100, 50, 100, 1}}, 6, ScriptVerdict::UNKNOWN_WORD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckScriptCommand(c.line, c.count), c.verdict)
            << "code " << c.line.field[0] << ", " << c.count << " fields, colour " << c.line.field[5];
}

// The pieces ReadScriptPiece cuts a file of these bytes into.
std::vector<std::string> Pieces(const std::string& bytes)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return {};
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    std::vector<std::string> pieces;
    ScriptPiece piece;
    while (ReadScriptPiece(file, piece))
        pieces.emplace_back(piece.data());
    std::fclose(file);
    return pieces;
}

TEST(ReadScriptPiece, CutsAtLineFeedsAnd254Bytes)
{
    const std::string a300(300, 'a');
    const std::string b254(254, 'b');
    const std::string c253(253, 'c');
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"BOX 1 2 3 4 1", {"BOX 1 2 3 4 1"}},
        {"BOX 1 2 3 4 1\n", {"BOX 1 2 3 4 1\n"}},
        {"A\n\nB\n", {"A\n", "\n", "B\n"}},
        {a300 + "\nZ", {a300.substr(0, 254), a300.substr(254) + "\n", "Z"}},
        {b254 + "\n", {b254, "\n"}},
        {c253 + "\n", {c253 + "\n"}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(Pieces(bytes), expected) << "file of " << bytes.size() << " bytes";
}

TEST(ReadScriptPiece, AZeroByteHidesTheRestOfItsPieceOnly)
{
    const std::string bytes("LINE 1\0 2 3\nBOX 4\n", 18);
    EXPECT_EQ(Pieces(bytes), (std::vector<std::string>{"LINE 1", "BOX 4\n"}));
}

} // namespace
