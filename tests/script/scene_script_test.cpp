// The scene script's reading and parsing: which fields each line yields, how
// a file's marks, line ends and Ctrl-Z are read and how it is cut into
// pieces, on the platform-free side.
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "script/scene_script.h"
#include "script/scene_script_variants.h"
#include "support/scratch_file.h"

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

std::FILE* FileOf(const std::string& bytes)
{
    std::FILE* file = ScratchFileOf(bytes);
    EXPECT_NE(file, nullptr);
    return file;
}

// A piece as the reader gives it, every byte, and where it stands.
struct Read {
    std::string bytes;
    int64_t line;
    int64_t piece;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r)
{
    return out << r.line << "/" << r.piece << " \"" << testing::PrintToString(r.bytes) << "\"";
}

// The reader's pieces of a file of these bytes; stop is the reader at the end.
std::vector<Read> ReadAll(const std::string& bytes, ScriptReader* stop = nullptr)
{
    std::FILE* file = FileOf(bytes);
    if (file == nullptr)
        return {};
    ScriptReader reader;
    StartScriptReader(reader, file);
    std::vector<Read> pieces;
    ScriptPiece piece;
    while (ReadScriptPiece(reader, piece)) {
        EXPECT_EQ(piece[reader.length], '\0');
        pieces.push_back({std::string(piece.data(), reader.length), reader.line, reader.piece});
    }
    std::fclose(file);
    if (stop != nullptr)
        *stop = reader;
    return pieces;
}

// How the run time's text mode cut a file opened "r" into pieces, as the
// script was read before it knew marks and lone CRs.
bool ReadTextModePiece(std::FILE* file, ScriptPiece& piece)
{
    return std::fgets(piece.data(), SCRIPT_PIECE_MAX + 1, file) != nullptr;
}

// The pieces a file of these bytes is cut into, each up to its first zero
// byte: the reader's, which for a file without a mark, a CR or a Ctrl-Z are
// the run time's own.
std::vector<std::string> Pieces(const std::string& bytes)
{
    std::vector<std::string> pieces;
    for (const Read& r : ReadAll(bytes))
        pieces.emplace_back(r.bytes.c_str());
    std::FILE* file = FileOf(bytes);
    if (file == nullptr)
        return pieces;
    std::vector<std::string> runTime;
    ScriptPiece piece;
    while (ReadTextModePiece(file, piece))
        runTime.emplace_back(piece.data());
    std::fclose(file);
    EXPECT_EQ(pieces, runTime);
    return pieces;
}

// The reader's pieces of any file, each up to its first zero byte.
std::vector<std::string> Texts(const std::string& bytes)
{
    std::vector<std::string> texts;
    for (const Read& r : ReadAll(bytes))
        texts.emplace_back(r.bytes.c_str());
    return texts;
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

// The text of every piece, and its line and place, whatever the mark, byte
// order and line ends: a comment in Chinese and an emoji (a surrogate pair in
// UTF-16), an empty line, a 300-byte line of two pieces, no final line feed.
TEST(ScriptReader, EveryEncodingAndLineEndReadsAsThePlainFile)
{
    const std::string text =
        "; 业 walls 😀 for the lower half\nPENWIDTH 3\nLINE 20 200 150 260 1\n\n\nbox 200 "
        "150 300 220 1\nLINE 1 2 3 4 1" +
        std::string(240, ' ') + "XX" + std::string(44, ' ') + "\nFILLBOX 150 120 180 130 0";
    const std::vector<Read> plain = ReadAll(text);
    ASSERT_EQ(plain.size(), 9u);
    EXPECT_EQ(plain[0], (Read{"; 业 walls 😀 for the lower half\n", 1, 1}));
    EXPECT_EQ(plain[4], (Read{"\n", 5, 1}));
    EXPECT_EQ(plain[7], (Read{"XX" + std::string(44, ' ') + "\n", 7, 2}));
    EXPECT_EQ(plain[8], (Read{"FILLBOX 150 120 180 130 0", 8, 1}));
    for (const ScriptVariant& v : ScriptVariants(text))
        EXPECT_EQ(ReadAll(v.bytes), plain) << v.name;
}

// A CR LF is one line end wherever it is cut: between two pieces, or
// between two reads of the file, in bytes or in UTF-16 code units; so is a
// surrogate pair split between two reads.
TEST(ScriptReader, ALineEndOrACharacterSplitAcrossAPieceOrAReadIsOne)
{
    const std::string c253(253, 'c');
    EXPECT_EQ(Texts(c253 + "\r\nZ"), (std::vector<std::string>{c253 + "\n", "Z"}));
    EXPECT_EQ(Texts(c253 + "\rZ"), (std::vector<std::string>{c253 + "\n", "Z"}));
    EXPECT_EQ(Texts(c253 + "c\r\nZ"), (std::vector<std::string>{c253 + "c", "\n", "Z"}));
    // Lines of 3 and 5 bytes after a first line of each length in turn
    // put a CR LF and an emoji across the first read's end in some of them.
    for (size_t first = 0; first < 16; ++first) {
        std::string lf = std::string(first, 'x') + "\n";
        while (lf.size() < 2 * SCRIPT_READ_BYTES)
            lf += "AB\n😀\n";
        const std::vector<Read> plain = ReadAll(lf);
        for (const ScriptVariant& v : ScriptVariants(lf))
            ASSERT_EQ(ReadAll(v.bytes), plain) << v.name << ", first line of " << first;
    }
}

// UTF-16 with its mark, code unit by code unit.
std::string Units(bool bigEndian, std::initializer_list<unsigned> units)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (unsigned u : units) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(ScriptReader, Utf16OddsAndEnds)
{
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        // An odd byte at the end, a surrogate without its partner: U+FFFD.
        {Units(false, {'A'}) + "B", {"A" + fffd}},
        {Units(true, {'A', 0xD83D, 'B'}), {"A" + fffd + "B"}},
        {Units(false, {0xDC00, '\n'}), {fffd + "\n"}},
        {Units(false, {'A', 0xD83D}), {"A" + fffd}},
        {Units(true, {0xD83D, 0xDE00, 0xDBFF, 0xDFFF}), {"😀\xF4\x8F\xBF\xBF"}},
        // Units whose bytes are 0x1A, or CR and LF, are other characters:
        // U+4E1A, U+1A00, U+0D0A, U+0A0D.
        {Units(false, {0x4E1A, 0x0A0D, '\n', 'B'}), {"业\xE0\xA8\x8D\n", "B"}},
        {Units(true, {0x1A00, 0x0D0A, '\n'}), {"\xE1\xA8\x80\xE0\xB4\x8A\n"}},
        {Units(false, {0xE9, 0x7FF, 0x800, 0xFFFF}), {"\xC3\xA9\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"}},
        // A mark later in the file is text; U+0000 hides the rest of its piece.
        {Units(false, {0xFEFF, 'Z', 0, 'B', '\n', 'C'}), {"\xEF\xBB\xBFZ", "C"}},
        // A mark alone is an empty script.
        {Units(false, {}), {}},
        {Units(true, {}), {}},
        {"\xEF\xBB\xBF", {}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(Texts(bytes), expected) << testing::PrintToString(bytes);
}

// Only a whole mark at the very start counts; any other file is its bytes.
TEST(ScriptReader, AFileWithoutAMarkIsItsBytes)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"\xEF\xBBZ\n", {"\xEF\xBBZ\n"}},
        {"\xFF", {"\xFF"}},
        {"\xFEZ\n", {"\xFEZ\n"}},
        {" \xFF\xFEZ\n", {" \xFF\xFEZ\n"}},
        {"\xEF\xBB\xBF\xFF\xFEZ\n", {"\xFF\xFEZ\n"}},
        {"\x82\xA0\x82\xA2 7\n", {"\x82\xA0\x82\xA2 7\n"}},
        // Lone CRs and CR CR LF: a line end each.
        {"A\rB\r\r\n", {"A\n", "B\n", "\n"}},
        {"\r\n\r", {"\n", "\n"}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(Texts(bytes), expected) << testing::PrintToString(bytes);
}

// A Ctrl-Z ends the script as it ends a DOS text file, in UTF-16 the unit
// 0x001A: what comes before it is read, and the reader keeps where it stood.
TEST(ScriptReader, ACtrlZEndsTheScriptWhereverItStands)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> pieces;
        int64_t offset, line, piece;
        bool hides;
    };
    const std::string a254(254, 'a');
    const std::vector<Case> cases = {
        {"A\n\x1A\nB\n", {"A\n"}, 2, 2, 1, true},
        {"A 1\x1A 2\nB\n", {"A 1"}, 3, 1, 1, true},
        {"A\r\n\x1A", {"A\n"}, 3, 2, 1, false},
        {"\x1A", {}, 0, 1, 1, false},
        {"\x1A\x1A", {}, 0, 1, 1, true},
        {"A\r\x1A\n", {"A\n"}, 2, 2, 1, true},
        {a254 + "\x1A\n", {a254}, 254, 1, 2, true},
        {"\xEF\xBB\xBFZ\n\x1AZ", {"Z\n"}, 5, 2, 1, true},
        {Units(false, {'A', '\r', '\n', 0x1A, 'B'}), {"A\n"}, 8, 2, 1, true},
        {Units(true, {'A', 0x1A}), {"A"}, 4, 1, 1, false},
        {Units(true, {'A', 0x1A}) + "B", {"A"}, 4, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        ScriptReader stop;
        std::vector<std::string> pieces;
        for (const Read& r : ReadAll(c.bytes, &stop))
            pieces.push_back(r.bytes);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(stop.stopOffset, c.offset);
        EXPECT_EQ(stop.stopLine, c.line);
        EXPECT_EQ(stop.stopPiece, c.piece);
        EXPECT_EQ(stop.stopHidesBytes, c.hides);
    }
    ScriptReader stop;
    EXPECT_EQ(ReadAll("A\nB", &stop).size(), 2u);
    EXPECT_EQ(stop.stopOffset, -1) << "no Ctrl-Z";
}

// Where lines added to a script go: at its Ctrl-Z, else after its last whole
// character, in its own encoding, after a line end of its own or a new one.
TEST(FindScriptEnd, AtTheCtrlZOrTheLastWholeCharacter)
{
    struct Case {
        std::string bytes;
        ScriptEncoding encoding;
        int64_t offset;
        bool needsLineEnd;
    };
    const Case cases[] = {
        {"", ScriptEncoding::BYTES, 0, false},
        {"\xEF\xBB\xBF", ScriptEncoding::BYTES, 3, false},
        {"LINE 1 2 3 4 1", ScriptEncoding::BYTES, 14, true},
        {"A\r\n", ScriptEncoding::BYTES, 3, false},
        {"A\r", ScriptEncoding::BYTES, 2, false},
        {"A\nB\x1A tail", ScriptEncoding::BYTES, 3, true},
        {"A\n\x1A\x1A", ScriptEncoding::BYTES, 2, false},
        {std::string(300, 'x'), ScriptEncoding::BYTES, 300, true},
        {Units(false, {'A', '\r', '\n'}), ScriptEncoding::UTF16LE, 8, false},
        {Units(false, {'A'}) + "\x0D", ScriptEncoding::UTF16LE, 4, true}, // an odd byte at the end
        {Units(true, {'A', '\n', 0x1A}) + "B", ScriptEncoding::UTF16BE, 6, false},
        {Units(true, {}), ScriptEncoding::UTF16BE, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::FILE* file = FileOf(c.bytes);
        ASSERT_NE(file, nullptr);
        ScriptEnd end = {};
        EXPECT_TRUE(FindScriptEnd(file, end));
        std::fclose(file);
        EXPECT_EQ(end.encoding, c.encoding);
        EXPECT_EQ(end.offset, c.offset);
        EXPECT_EQ(end.needsLineEnd, c.needsLineEnd);
    }
}

} // namespace
