// Fuzz target for the scene script's reading and parsing: arbitrary bytes as
// one line for ParseScriptLine, checked against a plain re-statement of the
// line rules, the fields' places in the text too; as a whole file for the
// run time's pieces, which must give back the input exactly; as a whole file
// for the script reader, checked against a plain re-statement of its marks,
// UTF-16, line ends and Ctrl-Z, and against the same text saved in UTF-16 of
// both byte orders; and as a whole file for the lint, which must count what
// it reports.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "script/scene_script.h"
#include "script/script_lint.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The fields of a line the slow way: cut at the first control byte, split at
// blanks; an empty line or a trailing blank adds one empty field. Each
// field's text as written goes into written, with the bytes of its number.
int32_t ReferenceParse(
    const std::string& text, ScriptLine& line, std::vector<std::pair<std::string, size_t>>& written)
{
    if (!text.empty() && text[0] == ';')
        return 0;
    std::string rest;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            break;
        rest += c;
    }
    std::vector<std::string> fields;
    std::string field;
    for (char c : rest) {
        if (c != ' ') {
            field += c;
        } else if (!field.empty()) {
            fields.push_back(field);
            field.clear();
        }
    }
    if (!field.empty() || rest.empty() || rest.back() == ' ')
        fields.push_back(field);
    fields.resize(std::min<size_t>(fields.size(), SCRIPT_FIELDS_MAX));
    for (const std::string& f : fields)
        written.push_back({f, 0});
    for (std::string& f : fields) {
        if (f.size() >= SCRIPT_TOKEN_BYTES)
            return 0;
        for (char& c : f)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        if (i == 0) {
            line.field[0] = LookupScriptWord(f.c_str());
            continue;
        }
        size_t start = f.size() > 0 && (f[0] == '+' || f[0] == '-') ? 1 : 0;
        size_t end = start;
        while (end < f.size() && f[end] >= '0' && f[end] <= '9')
            ++end;
        // At most 14 digits: the value fits 64 bits before it is saturated.
        int64_t value = end > start ? std::stoll(f.substr(start, end - start)) : 0;
        written[i].second = end > start ? end : 0;
        if (start == 1 && f[0] == '-')
            value = -value;
        line.field[i] = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    }
    return static_cast<int32_t>(fields.size());
}

void CheckParse(const char* text, size_t length)
{
    ScriptLine line;
    line.field.fill(0);
    ScriptSpans spans;
    const int32_t count = ParseScriptLine(text, line, &spans);
    ScriptLine plain;
    Check(ParseScriptLine(text, plain) == count);
    ScriptLine expected;
    expected.field.fill(0);
    std::vector<std::pair<std::string, size_t>> written;
    const int32_t expectedCount = ReferenceParse(std::string(text, strnlen(text, length)), expected, written);
    Check(count == expectedCount);
    Check(count >= 0 && count <= SCRIPT_FIELDS_MAX);
    for (int32_t i = 0; i < count; ++i) {
        Check(line.field[i] == expected.field[i] && plain.field[i] == line.field[i]);
        const ScriptFieldSpan& span = spans.field[i];
        Check(std::string(text + span.start, span.length) == written[i].first);
        Check(i == 0 || span.numberBytes == written[i].second);
    }
    Check(count == 0 || spans.begun == count);
    if (count > 0)
        Check(line.field[0] >= SCRIPT_NONE && line.field[0] <= SCRIPT_FILLELLIPSE);
}

// A piece as the reader gives it, and where it stands.
struct Piece {
    std::string bytes;
    int64_t line;
    int64_t piece;
    bool operator==(const Piece&) const = default;
};

struct Reading {
    std::vector<Piece> pieces;
    int64_t stopLine = 0;
    int64_t stopPiece = 0;
    int64_t stopOffset = -1;
    bool hides = false;
};

Reading ReadWithReader(const std::string& bytes)
{
    Reading reading;
    if (bytes.empty())
        return reading;
    std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    Check(file != nullptr);
    ScriptReader reader;
    StartScriptReader(reader, file);
    ScriptPiece piece;
    while (ReadScriptPiece(reader, piece)) {
        Check(reader.length >= 1 && reader.length <= SCRIPT_PIECE_MAX && piece[reader.length] == '\0');
        reading.pieces.push_back({std::string(piece.data(), reader.length), reader.line, reader.piece});
        CheckParse(piece.data(), reader.length);
    }
    std::fclose(file);
    if (reader.stopOffset >= 0) {
        reading.stopLine = reader.stopLine;
        reading.stopPiece = reader.stopPiece;
        reading.stopOffset = reader.stopOffset;
        reading.hides = reader.stopHidesBytes;
    }
    return reading;
}

void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The reader the slow way: the mark; the text up to the first Ctrl-Z (a
// byte, or a UTF-16 unit); UTF-16 to UTF-8, U+FFFD for a lone surrogate or
// an odd last byte; every CR LF, then every CR left, as a line feed; then
// pieces cut after each line feed and at 254 bytes.
Reading ReadTheSlowWay(const std::string& bytes)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const size_t size = bytes.size();
    size_t at = 0;
    int order = 0; // 0 bytes, 1 little-endian, 2 big-endian
    if (size >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        at = 3;
    else if (size >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
        at = 2, order = 1;
    else if (size >= 2 && byte(0) == 0xFE && byte(1) == 0xFF)
        at = 2, order = 2;
    Reading reading;
    std::string text;
    size_t end = size;
    if (order == 0) {
        for (size_t i = at; i < size && end == size; ++i)
            if (byte(i) == 0x1A)
                end = i;
        text = bytes.substr(at, end - at);
    } else {
        std::vector<uint32_t> units;
        for (size_t i = at; i + 1 < size; i += 2) {
            const uint32_t u = order == 1 ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
            if (u == 0x1A) {
                end = i;
                break;
            }
            units.push_back(u);
        }
        for (size_t k = 0; k < units.size(); ++k) {
            const uint32_t u = units[k];
            if (u >= 0xD800 && u < 0xDC00 && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
                units[k + 1] < 0xE000) {
                AppendUtf8(text, 0x10000 + ((u - 0xD800) << 10) + (units[++k] - 0xDC00));
            } else {
                AppendUtf8(text, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
            }
        }
        if (end == size && (size - at) % 2 == 1)
            AppendUtf8(text, 0xFFFD);
    }
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i] == '\r' ? '\n' : text[i];
    }
    int64_t line = 1;
    int64_t piece = 1;
    for (size_t i = 0; i < lines.size();) {
        size_t length = 0;
        while (length < SCRIPT_PIECE_MAX && i + length < lines.size() && lines[i + length++] != '\n') { }
        reading.pieces.push_back({lines.substr(i, length), line, piece});
        i += length;
        if (lines[i - 1] == '\n')
            ++line, piece = 1;
        else
            ++piece;
    }
    if (end < size) {
        // In the piece that the Ctrl-Z cut short, or at the start of the next.
        const bool cut = !reading.pieces.empty() && reading.pieces.back().bytes.back() != '\n' &&
            reading.pieces.back().bytes.size() < SCRIPT_PIECE_MAX;
        reading.stopLine = cut ? reading.pieces.back().line : line;
        reading.stopPiece = cut ? reading.pieces.back().piece : piece;
        reading.stopOffset = static_cast<int64_t>(end);
        reading.hides = end + (order == 0 ? 1 : 2) < size;
    }
    return reading;
}

void CheckReader(const std::string& bytes)
{
    const Reading reading = ReadWithReader(bytes);
    const Reading slow = ReadTheSlowWay(bytes);
    Check(reading.pieces == slow.pieces);
    Check(reading.stopOffset == slow.stopOffset && reading.hides == slow.hides);
    Check(
        reading.stopOffset < 0 || (reading.stopLine == slow.stopLine && reading.stopPiece == slow.stopPiece));

    // The bytes as Latin-1 text, saved in UTF-8 without and with its mark
    // and in UTF-16 of both byte orders, read alike; only the Ctrl-Z's
    // offset differs.
    std::string utf8;
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    for (char c : bytes) {
        AppendUtf8(utf8, static_cast<unsigned char>(c));
        little += std::string{c, '\0'};
        big += std::string{'\0', c};
    }
    const Reading plain = ReadWithReader(utf8);
    for (const std::string& saved : {"\xEF\xBB\xBF" + utf8, little, big}) {
        const Reading other = ReadWithReader(saved);
        Check(other.pieces == plain.pieces);
        Check(other.stopLine == plain.stopLine && other.stopPiece == plain.stopPiece);
        Check(other.hides == plain.hides && (other.stopOffset < 0) == (plain.stopOffset < 0));
    }
}

void CheckLint(const std::string& bytes)
{
    if (bytes.empty())
        return;
    std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    Check(file != nullptr);
    std::string report;
    const int reported = LintScript(file, "s", report);
    std::fclose(file);
    Check(reported >= 0 &&
        static_cast<size_t>(reported) == static_cast<size_t>(std::count(report.begin(), report.end(), '\n')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    bytes.push_back('\0');
    CheckParse(bytes.data(), size);

    CheckReader(std::string(data, data + size));
    CheckLint(std::string(data, data + size));
    return 0;
}
