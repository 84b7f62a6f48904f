// korvel-sim's --lint: which lines of a scene script do nothing, and why,
// judged by the very parser and checks that run the script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class LintReason : uint8_t { ACTS, COMMENT, UNKNOWN_WORD, FIELD_COUNT, LONG_FIELD, COLOUR };

struct LintVerdict {
    LintReason reason;
    std::string why; // empty when the line acts
};

// Judges one zero-terminated line as the loader reads it.
LintVerdict LintScriptLine(const char* text);

// Reads a script opened "rb" piece by piece through the reader that
// LoadSceneScript uses, and appends to report one line for each piece that
// does nothing:
//   NAME:LINE: "TEXT": WHY
// LINE counts the file's lines from 1, whichever of CR, LF and CR LF ends
// them. A line longer than a piece is read as several pieces, each parsed as
// a line of its own; the second and later are told as "NAME:LINE (piece K)".
// Bytes below 0x20 in TEXT are written as \xNN. A Ctrl-Z that ends the
// script before the end of the file adds one more line at its place:
//   NAME:LINE: a Ctrl-Z (0x1A) at byte N of the file ends the script; ...
// with N counted from 1. Returns the number of lines reported.
int LintScript(std::FILE* file, const char* name, std::string& report);
