// The scene script "init.txt": a text file of drawing commands, one a line,
// read once at start-up to add walls and shapes to the scene: its reading and
// parsing, free of the platform. Running it is the application's
// (app/script_run.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

// The command code, then up to seven numbers.
inline constexpr int SCRIPT_FIELDS_MAX = 8;
// A piece read from the file: at most 254 bytes of text and its zero.
inline constexpr int SCRIPT_LINE_BYTES = 256;
inline constexpr int SCRIPT_PIECE_MAX = 254;
// Up to 14 bytes of a field and its zero; a field of 15 bytes voids its line.
inline constexpr int SCRIPT_TOKEN_BYTES = 15;

// Command codes: a word's position in the word table, from 1; 0 is no command.
inline constexpr int32_t SCRIPT_NONE = 0;
inline constexpr int32_t SCRIPT_PENWIDTH = 1;
inline constexpr int32_t SCRIPT_LINE = 2;
inline constexpr int32_t SCRIPT_BOX = 3;
inline constexpr int32_t SCRIPT_FILLBOX = 4;
inline constexpr int32_t SCRIPT_ELLIPSE = 5;
inline constexpr int32_t SCRIPT_FILLELLIPSE = 6;

// The command words, in code order from 1.
inline constexpr std::array<const char*, 6> SCRIPT_WORDS = {
    "PENWIDTH", "LINE", "BOX", "FILLBOX", "ELLIPSE", "FILLELLIPSE"};

// Field counts that the commands accept, the word included: "PENWIDTH"
// exactly two, the figures at least six (numbers past the colour are ignored).
inline constexpr int32_t SCRIPT_PENWIDTH_FIELDS = 2;
inline constexpr int32_t SCRIPT_FIGURE_FIELDS = 6;
// The palette has four colours; PaletteColor reads past them unchecked.
inline constexpr int32_t SCRIPT_COLOURS = 4;

// One parsed line. A parse overwrites only the fields its line supplies, so
// a command reads no further than its field count.
struct ScriptLine {
    std::array<int32_t, SCRIPT_FIELDS_MAX> field; // field[0] is the command code
};

using ScriptPiece = std::array<char, SCRIPT_LINE_BYTES>;

// Bytes taken from the file at a time.
inline constexpr size_t SCRIPT_READ_BYTES = 4096;

// How a script file's bytes hold its text, told by the mark at its start.
// Without a mark the bytes are the text; the mark of UTF-8 is only skipped.
enum class ScriptEncoding : uint8_t { BYTES, UTF16LE, UTF16BE };

// A script file read as the text that editors write: UTF-16 of either byte
// order (with its mark) becomes UTF-8, CR, LF and CR LF each end a line, and
// a Ctrl-Z ends the script as it ends a DOS text file (in UTF-16, the code
// unit 0x001A). Korvel and korvel-sim's lint read through the same reader.
struct ScriptReader {
    std::FILE* file;
    ScriptEncoding encoding;
    std::array<unsigned char, SCRIPT_READ_BYTES> raw;
    size_t rawAt;
    size_t rawEnd;
    int64_t offset; // file bytes taken, the mark included
    // The UTF-8 bytes of a character that are still to come, and where in
    // the file the character starts.
    std::array<unsigned char, 4> text;
    size_t textAt;
    size_t textEnd;
    int64_t characterOffset;
    bool afterCarriageReturn; // a line feed now is the same line end
    bool lastEndedLine;
    bool ended;
    // The piece last read: its length, its line in the file from 1 and its
    // place among that line's pieces from 1.
    size_t length;
    int64_t line;
    int64_t piece;
    // Where a Ctrl-Z ended the script: its offset in the file (-1 for none),
    // its line and piece, and whether any byte of the file follows it.
    int64_t stopOffset;
    int64_t stopLine;
    int64_t stopPiece;
    bool stopHidesBytes;
};

// Starts reading a script file opened "rb": reads its mark, if any.
void StartScriptReader(ScriptReader& reader, std::FILE* file);

// Reads the next piece of the script: up to and including a line end (given
// as one line feed), at most SCRIPT_PIECE_MAX bytes, zero-terminated. False
// at the end of the script (the end of the file, a Ctrl-Z or a read error).
bool ReadScriptPiece(ScriptReader& reader, ScriptPiece& piece);

// Where lines added to a script file are read: its encoding, the offset to
// write them at (at a Ctrl-Z, so that the script reaches them, else after
// the last whole character) and whether the text there needs a line end
// first. Reads the whole file, opened "rb", through the reader; false if it
// could not be read to its end.
struct ScriptEnd {
    ScriptEncoding encoding;
    int64_t offset;
    bool needsLineEnd;
};
bool FindScriptEnd(std::FILE* file, ScriptEnd& end);

// Where the parser found each field of a line in its text, for the lint to
// tell what became of them: the field's first byte and its length, and for
// a number, how many of its bytes the number took (the sign and the digits;
// none without a digit).
struct ScriptFieldSpan {
    uint32_t start;
    uint8_t length;
    uint8_t numberBytes;
};
struct ScriptSpans {
    std::array<ScriptFieldSpan, SCRIPT_FIELDS_MAX> field;
    // Fields begun, the one that voided the line included: its span holds
    // the bytes taken before the 15th.
    int32_t begun;
};

// Parses one zero-terminated line. Returns the number of fields stored, the
// command word included (1 to 8), or 0 when the line is to be ignored.
// Number fields that do not fit 32 bits saturate at INT32_MIN or INT32_MAX.
// With spans, also tells where the fields lie.
int32_t ParseScriptLine(const char* text, ScriptLine& line, ScriptSpans* spans = nullptr);

// The code of an upper-case command word; 0 for any other word.
int32_t LookupScriptWord(const char* token);

// What a parsed line does: its command runs, or why it does nothing.
enum class ScriptVerdict : uint8_t { RUNS, UNKNOWN_WORD, FIELD_COUNT, COLOUR };
// Judges one parsed line with its field count, as RunScriptCommand acts on it.
ScriptVerdict CheckScriptCommand(const ScriptLine& line, int32_t count);
