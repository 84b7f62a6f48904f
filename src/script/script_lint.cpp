// The lint's judgement: ParseScriptLine and CheckScriptCommand decide, and
// this file only finds the words for it.
#include "script/script_lint.h"

#include <array>
#include <cstring>

#include "script/scene_script.h"

namespace {

constexpr unsigned char BLANK = 0x20;

// The line as the parser sees it: up to the zero, without the line feed.
std::string Shown(const char* text)
{
    std::string shown;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p == '\n' && p[1] == 0)
            break;
        if (*p < BLANK) {
            std::array<char, 5> escaped;
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X", *p);
            shown += escaped.data();
        } else {
            shown += static_cast<char>(*p);
        }
    }
    return shown;
}

// The fields as the parser splits them: runs of bytes above a blank.
struct Field {
    const unsigned char* start;
    size_t length;
};

// Field number n, from 0 for the word; the last field when the line has no
// more.
Field FieldAt(const char* text, int n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0;; ++i) {
        while (*p == BLANK)
            ++p;
        const unsigned char* start = p;
        while (*p > BLANK)
            ++p;
        if (i == n || *p < BLANK)
            return {start, static_cast<size_t>(p - start)};
    }
}

const unsigned char* LineEnd(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p >= BLANK)
        ++p;
    return p;
}

std::string Number(int64_t value)
{
    return std::to_string(value);
}

// Why a line holds fewer or more fields than it seems to: the common traps.
std::string FieldCountHint(const char* text)
{
    const unsigned char* end = LineEnd(text);
    if (end != reinterpret_cast<const unsigned char*>(text) && end[-1] == BLANK)
        return " (the blank at the end of the line adds an empty field)";
    if (*end == '\t')
        return " (a tab ends the line)";
    if (*end != '\n' && *end != 0) {
        std::array<char, 48> hint;
        std::snprintf(hint.data(), hint.size(), " (the control byte 0x%02X ends the line)", *end);
        return hint.data();
    }
    return "";
}

// Only called for a line that the parser voided, so one of its first eight
// fields is that long.
std::string LongFieldWhy(const char* text)
{
    int n = 0;
    while (n + 1 < SCRIPT_FIELDS_MAX && FieldAt(text, n).length < SCRIPT_TOKEN_BYTES)
        ++n;
    return "field " + Number(n + 1) + " has 15 bytes or more, which voids the whole line";
}

std::string UnknownWordWhy(const char* text)
{
    const Field word = FieldAt(text, 0);
    if (word.length == 0)
        return "no command word (the line is empty, or a tab or other control byte comes first)";
    std::string upper(reinterpret_cast<const char*>(word.start), word.length);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return "unknown word \"" + upper + "\"";
}

std::string FieldCountWhy(const char* text, const ScriptLine& line, int32_t count)
{
    const std::string word = SCRIPT_WORDS[static_cast<size_t>(line.field[0] - 1)];
    const std::string needs = line.field[0] == SCRIPT_PENWIDTH
        ? "exactly " + Number(SCRIPT_PENWIDTH_FIELDS) + " fields, the word and the width"
        : Number(SCRIPT_FIGURE_FIELDS) + " fields or more, the word, four numbers and the colour";
    // The parser reads no field past the eighth.
    const std::string has = Number(count) + (count == SCRIPT_FIELDS_MAX ? " or more" : "");
    return word + " takes " + needs + "; this line has " + has + FieldCountHint(text);
}

} // namespace

LintVerdict LintScriptLine(const char* text)
{
    if (text[0] == ';')
        return {LintReason::COMMENT, "a comment"};
    ScriptLine line = {};
    const int32_t count = ParseScriptLine(text, line);
    if (count == 0)
        return {LintReason::LONG_FIELD, LongFieldWhy(text)};
    switch (CheckScriptCommand(line, count)) {
    case ScriptVerdict::RUNS:
        break;
    case ScriptVerdict::UNKNOWN_WORD:
        return {LintReason::UNKNOWN_WORD, UnknownWordWhy(text)};
    case ScriptVerdict::FIELD_COUNT:
        return {LintReason::FIELD_COUNT, FieldCountWhy(text, line, count)};
    case ScriptVerdict::COLOUR:
        return {LintReason::COLOUR, "colour " + Number(line.field[5]) + " is outside 0..3"};
    }
    return {LintReason::ACTS, ""};
}

int LintScript(std::FILE* file, const char* name, std::string& report)
{
    auto where = [&](int64_t line, int64_t piece) {
        return std::string(name) + ":" + Number(line) + (piece > 1 ? " (piece " + Number(piece) + ")" : "");
    };
    int reported = 0;
    ScriptReader reader;
    StartScriptReader(reader, file);
    ScriptPiece piece;
    while (ReadScriptPiece(reader, piece)) {
        const LintVerdict verdict = LintScriptLine(piece.data());
        if (verdict.reason != LintReason::ACTS) {
            report +=
                where(reader.line, reader.piece) + ": \"" + Shown(piece.data()) + "\": " + verdict.why + "\n";
            ++reported;
        }
    }
    // A Ctrl-Z as the file's last byte hides nothing, as old editors write it.
    if (reader.stopOffset >= 0 && reader.stopHidesBytes) {
        report += where(reader.stopLine, reader.stopPiece) + ": a Ctrl-Z (0x1A) at byte " +
            Number(reader.stopOffset + 1) + " of the file ends the script; nothing after it is read\n";
        ++reported;
    }
    return reported;
}
