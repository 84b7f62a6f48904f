// korvel-sim's --lint: the lines of a scene script that Korvel does not run
// as they read, and what it does with them instead, judged by the very
// reader, parser and checks that run the script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class LintReason : uint8_t {
    // The line does nothing.
    UNKNOWN_WORD,
    FIELD_COUNT,
    LONG_FIELD,
    COLOUR,
    OUTSIDE, // a figure wholly outside the Surface
    // The line runs, though not as it reads.
    NEGATIVE_PEN, // drawn as its magnitude
    NUMBER_TAIL, // a number read up to its first byte that is not a digit
    IGNORED_TAIL, // fields after the last one, or text after a control byte
    // The part of a line past its 254th byte, run as a line of its own.
    LONG_LINE,
};

struct LintFinding {
    LintReason reason;
    std::string why;
};

// What the lint carries from line to line, as the loader does: the pen width
// that the lines so far have set, 0 at the start of the script.
struct LintState {
    int32_t penWidth = 0;
};

// The findings of one zero-terminated piece as the loader reads it: none for
// a line that runs as it reads, a comment or a blank line; else what it does
// nothing for, then what it runs differently from how it reads. lineByte is
// the byte of its line where the piece begins, from 1; past 1 it is the rest
// of a line longer than a piece, and is told as such. The pen width that the
// line sets goes into state.
std::vector<LintFinding> LintScriptLine(const char* text, int64_t lineByte, LintState& state);

// Reads a script opened "rb" piece by piece through the reader that
// LoadSceneScript uses, and appends to report one line for each finding:
//   NAME:LINE: "TEXT": WHY
// LINE counts the file's lines from 1, whichever of CR, LF and CR LF ends
// them. A line longer than a piece is read as several pieces, each parsed as
// a line of its own; the second and later are told as "NAME:LINE (piece K)".
// Bytes below 0x20 in TEXT are written as \xNN. A Ctrl-Z that ends the
// script before the end of the file adds one more line at its place:
//   NAME:LINE: a Ctrl-Z (0x1A) at byte N of the file ends the script; ...
// with N counted from 1. Returns the number of lines reported.
int LintScript(std::FILE* file, const char* name, std::string& report);
