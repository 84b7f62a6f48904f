// The lint's judgement: ParseScriptLine, CheckScriptCommand and the drawing
// plans decide, and this file only finds the words for it.
#include "script/script_lint.h"

#include <array>

#include "draw/draw_bounds.h"
#include "script/scene_script.h"
#include "sim/world.h"

namespace {

constexpr unsigned char BLANK = 0x20;

const unsigned char* Bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

std::string Number(int64_t value)
{
    return std::to_string(value);
}

// Text as the report shows it: up to the zero, without a closing line feed,
// control bytes as \xNN.
std::string Shown(const char* text)
{
    std::string shown;
    for (const unsigned char* p = Bytes(text); *p != 0; ++p) {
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

// A line of blanks and tabs only, which an editor shows as empty.
bool Blank(const char* text)
{
    const unsigned char* p = Bytes(text);
    while (*p == BLANK || *p == '\t')
        ++p;
    return *p == 0 || (*p == '\n' && p[1] == 0);
}

// A parsed piece, with the words for its fields.
struct Parsed {
    const char* text;
    ScriptLine line;
    ScriptSpans spans;
    int32_t count;
};

std::string FieldText(const Parsed& p, int32_t n)
{
    const ScriptFieldSpan& span = p.spans.field[static_cast<size_t>(n)];
    return std::string(p.text + span.start, span.length);
}

// The byte just past the last field the parser took: the one that ended the
// line, or a blank when it stopped at its eighth field.
unsigned char EndByte(const Parsed& p)
{
    const ScriptFieldSpan& last = p.spans.field[static_cast<size_t>(p.count - 1)];
    return Bytes(p.text)[last.start + last.length];
}

// Why a line holds fewer or more fields than it seems to: the common traps.
std::string FieldCountHint(const Parsed& p)
{
    const unsigned char end = EndByte(p);
    if (p.count > 1 && p.spans.field[static_cast<size_t>(p.count - 1)].length == 0)
        return " (the blank at the end of the line adds an empty field)";
    if (end == '\t')
        return " (a tab ends the line)";
    if (end != '\n' && end != 0 && end < BLANK) {
        std::array<char, 48> hint;
        std::snprintf(hint.data(), hint.size(), " (the control byte 0x%02X ends the line)", end);
        return hint.data();
    }
    return "";
}

std::string UnknownWordWhy(const Parsed& p)
{
    const std::string word = FieldText(p, 0);
    if (word.empty())
        return "no command word (a tab or other control byte comes first)";
    std::string upper = word;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    const std::string why = "unknown word \"" + upper + "\"";
    return word[0] == ';' ? why + " (a comment's ; must be the line's first byte)" : why;
}

std::string FieldCountWhy(const Parsed& p)
{
    const std::string needs = p.line.field[0] == SCRIPT_PENWIDTH
        ? "exactly " + Number(SCRIPT_PENWIDTH_FIELDS) + " fields, the word and the width"
        : Number(SCRIPT_FIGURE_FIELDS) + " fields or more, the word, four numbers and the colour";
    // The parser reads no field past the eighth.
    const std::string has = Number(p.count) + (p.count == SCRIPT_FIELDS_MAX ? " or more" : "");
    return std::string(SCRIPT_WORDS[static_cast<size_t>(p.line.field[0] - 1)]) + " takes " + needs +
        "; this line has " + has + FieldCountHint(p);
}

// Each number field that the command reads, where the number is not the
// whole field.
void NumberNotes(const Parsed& p, int32_t last, std::vector<LintFinding>& notes)
{
    for (int32_t n = 1; n <= last; ++n) {
        const ScriptFieldSpan& span = p.spans.field[static_cast<size_t>(n)];
        if (span.numberBytes == span.length && span.length > 0)
            continue;
        const std::string value = Number(p.line.field[static_cast<size_t>(n)]);
        const std::string why = span.length == 0
            ? "field " + Number(n + 1) + " is empty and is read as " + value + FieldCountHint(p)
            : "field " + Number(n + 1) + ", \"" + FieldText(p, n) + "\", is read as " + value +
                ": a number ends at its first byte that is not a digit";
        notes.push_back({LintReason::NUMBER_TAIL, why});
    }
}

// What the command ignores after its last field: further fields, or the
// text after a tab or other control byte that ends the line early.
void TailNote(const Parsed& p, int32_t last, std::vector<LintFinding>& notes)
{
    const char* tail = nullptr;
    std::string why;
    if (p.count > last + 1 && p.spans.field[static_cast<size_t>(last + 1)].length > 0) {
        tail = p.text + p.spans.field[static_cast<size_t>(last + 1)].start;
        why = "the fields after the colour are ignored";
    } else if (p.count == last + 1) {
        const unsigned char end = EndByte(p);
        const ScriptFieldSpan& span = p.spans.field[static_cast<size_t>(last)];
        if (end != '\n' && end != 0 && end < BLANK) {
            tail = p.text + span.start + span.length + 1;
            std::array<char, 64> words;
            std::snprintf(words.data(), words.size(), "the control byte 0x%02X ends the line", end);
            why = end == '\t' ? "a tab ends the line" : words.data();
            why += ", and what follows is ignored";
        }
    }
    if (tail == nullptr)
        return;
    std::string shown = Shown(tail);
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    if (!Blank(tail))
        notes.push_back({LintReason::IGNORED_TAIL, why + ": \"" + shown + "\""});
}

struct FigureKind {
    PlanKind plan;
    int32_t style;
    const char* noun;
    const char* action;
};

FigureKind KindOf(int32_t code)
{
    switch (code) {
    case SCRIPT_LINE:
        return {PlanKind::Line, DRAW_OUTLINE, "line", "draws a line"};
    case SCRIPT_BOX:
        return {PlanKind::Box, DRAW_OUTLINE, "box", "draws a box's outline"};
    case SCRIPT_FILLBOX:
        return {PlanKind::Box, DRAW_FILL, "box", "fills a box"};
    case SCRIPT_ELLIPSE:
        return {PlanKind::Ellipse, DRAW_OUTLINE, "ellipse", "draws an ellipse's outline"};
    default:
        return {PlanKind::Ellipse, DRAW_FILL, "ellipse", "fills an ellipse"};
    }
}

// What a piece does in Korvel: nothing to tell (a comment, a blank line);
// nothing, for a reason; or a drawing or a pen width, perhaps with notes on
// how it reads differently.
struct Outcome {
    bool quiet = false;
    bool runs = false;
    LintReason reason = LintReason::UNKNOWN_WORD; // when it does nothing
    std::string what; // what it does, or why it does nothing
    std::vector<LintFinding> notes;
};

Outcome Judge(const char* text, LintState& state)
{
    Outcome outcome;
    if (text[0] == ';') {
        outcome.quiet = true;
        outcome.what = "a comment";
        return outcome;
    }
    if (Blank(text)) {
        outcome.quiet = true;
        outcome.what = "a blank line";
        return outcome;
    }
    Parsed p = {text, {}, {}, 0};
    p.count = ParseScriptLine(text, p.line, &p.spans);
    if (p.count == 0) {
        outcome.reason = LintReason::LONG_FIELD;
        outcome.what = "field " + Number(p.spans.begun) + " has 15 bytes or more, which voids the whole line";
        return outcome;
    }
    const auto& f = p.line.field;
    switch (CheckScriptCommand(p.line, p.count)) {
    case ScriptVerdict::RUNS:
        break;
    case ScriptVerdict::UNKNOWN_WORD:
        outcome.what = UnknownWordWhy(p);
        return outcome;
    case ScriptVerdict::FIELD_COUNT:
        outcome.reason = LintReason::FIELD_COUNT;
        outcome.what = FieldCountWhy(p);
        return outcome;
    case ScriptVerdict::COLOUR:
        outcome.reason = LintReason::COLOUR;
        outcome.what = "colour " + Number(f[5]) + " is outside 0..3";
        return outcome;
    }
    if (f[0] == SCRIPT_PENWIDTH) {
        NumberNotes(p, 1, outcome.notes);
        TailNote(p, 1, outcome.notes);
        if (f[1] < 0)
            outcome.notes.push_back({LintReason::NEGATIVE_PEN,
                "a width below 0 draws as its magnitude: lines and outlines " + Number(PenSpan(f[1])) +
                    " cells wide"});
        state.penWidth = f[1];
        outcome.runs = true;
        outcome.what = "sets the pen width to " + Number(f[1]);
        return outcome;
    }
    const int32_t last = SCRIPT_FIGURE_FIELDS - 1;
    NumberNotes(p, last, outcome.notes);
    TailNote(p, last, outcome.notes);
    const FigureKind kind = KindOf(f[0]);
    if (FigureOutsideSurface(kind.plan, f[1], f[2], f[3], f[4], kind.style, state.penWidth)) {
        outcome.reason = LintReason::OUTSIDE;
        outcome.what = std::string("the ") + kind.noun + " lies wholly outside the Surface (x 0.." +
            Number(SURFACE_WIDTH - 1) + ", y 0.." + Number(SURFACE_HEIGHT - 1) + ") and draws nothing";
        return outcome;
    }
    outcome.runs = true;
    outcome.what = kind.action;
    return outcome;
}

} // namespace

std::vector<LintFinding> LintScriptLine(const char* text, int64_t lineByte, LintState& state)
{
    Outcome outcome = Judge(text, state);
    std::vector<LintFinding> findings;
    if (lineByte > 1) {
        // A line's tail that is empty or blank runs as nothing at all.
        if (Blank(text))
            return findings;
        const std::string done = outcome.quiet ? outcome.what
            : outcome.runs                     ? "which " + outcome.what
                                               : "which does nothing: " + outcome.what;
        findings.push_back({LintReason::LONG_LINE,
            "the line is longer than " + Number(SCRIPT_PIECE_MAX) +
                " bytes, and Korvel reads it from its byte " + Number(lineByte) +
                " on as a line of its own, " + done});
    } else if (!outcome.quiet && !outcome.runs) {
        findings.push_back({outcome.reason, outcome.what});
    }
    for (LintFinding& note : outcome.notes)
        findings.push_back(std::move(note));
    return findings;
}

int LintScript(std::FILE* file, const char* name, std::string& report)
{
    auto where = [&](int64_t line, int64_t piece) {
        return std::string(name) + ":" + Number(line) + (piece > 1 ? " (piece " + Number(piece) + ")" : "");
    };
    int reported = 0;
    LintState state;
    ScriptReader reader;
    StartScriptReader(reader, file);
    ScriptPiece piece;
    while (ReadScriptPiece(reader, piece)) {
        // Where the piece begins in its line: every piece before it in the
        // line is a whole one.
        const int64_t lineByte = (reader.piece - 1) * SCRIPT_PIECE_MAX + 1;
        for (const LintFinding& finding : LintScriptLine(piece.data(), lineByte, state)) {
            report +=
                where(reader.line, reader.piece) + ": \"" + Shown(piece.data()) + "\": " + finding.why + "\n";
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
