// Reading and parsing of the scene script; nothing here touches the platform.
#include "script/scene_script.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Bytes at or below this end a field; below it they end the line.
constexpr unsigned char BLANK = 0x20;

// A magnitude beyond every 32-bit value; digits past it change nothing.
constexpr int64_t MAGNITUDE_CAP = int64_t{INT32_MAX} + 1;

char UpperCase(unsigned char byte)
{
    return static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte);
}

// Signed decimal: an optional sign, then digits up to the first other byte;
// used is how many bytes that took, 0 without a digit. Values beyond 32 bits
// saturate, so a far-away coordinate stays far away.
int32_t FieldValue(const char* token, size_t& used)
{
    const char* p = token;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min(magnitude * 10 + (*p - '0'), MAGNITUDE_CAP);
    used = p > digits ? static_cast<size_t>(p - token) : 0;
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Where field n lies in text, for those who asked (spans not null).
void NoteField(
    ScriptSpans* spans, int32_t n, const char* text, const unsigned char* start, size_t length, size_t used)
{
    if (spans == nullptr)
        return;
    spans->field[static_cast<size_t>(n)] = {
        static_cast<uint32_t>(start - reinterpret_cast<const unsigned char*>(text)),
        static_cast<uint8_t>(length), static_cast<uint8_t>(used)};
    spans->begun = n + 1;
}

constexpr int END_OF_TEXT = -1;
constexpr int CTRL_Z = 0x1A;
constexpr char32_t REPLACEMENT = 0xFFFD;

// Makes at least `want` bytes of the file ready to take, where the file has
// them; returns how many are ready.
size_t Fill(ScriptReader& r, size_t want)
{
    if (r.rawEnd - r.rawAt >= want)
        return r.rawEnd - r.rawAt;
    std::memmove(r.raw.data(), r.raw.data() + r.rawAt, r.rawEnd - r.rawAt);
    r.rawEnd -= r.rawAt;
    r.rawAt = 0;
    while (r.rawEnd < want) {
        const size_t got = std::fread(r.raw.data() + r.rawEnd, 1, r.raw.size() - r.rawEnd, r.file);
        if (got == 0)
            break;
        r.rawEnd += got;
    }
    return r.rawEnd;
}

void Take(ScriptReader& r, size_t bytes)
{
    r.rawAt += bytes;
    r.offset += static_cast<int64_t>(bytes);
}

char32_t Utf16Unit(const ScriptReader& r, size_t at)
{
    const unsigned char first = r.raw[r.rawAt + at];
    const unsigned char second = r.raw[r.rawAt + at + 1];
    return r.encoding == ScriptEncoding::UTF16LE ? char32_t{first} | char32_t{second} << 8
                                                 : char32_t{first} << 8 | char32_t{second};
}

// The next character of a UTF-16 file. A surrogate without its partner and
// an odd byte at the end each stand for U+FFFD.
int32_t NextUtf16(ScriptReader& r)
{
    const size_t ready = Fill(r, 4);
    if (ready == 0)
        return END_OF_TEXT;
    if (ready == 1) {
        Take(r, 1);
        return REPLACEMENT;
    }
    const char32_t unit = Utf16Unit(r, 0);
    if (unit >= 0xD800 && unit < 0xDC00 && ready >= 4) {
        const char32_t low = Utf16Unit(r, 2);
        if (low >= 0xDC00 && low < 0xE000) {
            Take(r, 4);
            return static_cast<int32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        }
    }
    Take(r, 2);
    return static_cast<int32_t>(unit >= 0xD800 && unit < 0xE000 ? REPLACEMENT : unit);
}

void EncodeUtf8(char32_t c, ScriptReader& r)
{
    auto& t = r.text;
    if (c < 0x80) {
        t[0] = static_cast<unsigned char>(c);
        r.textEnd = 1;
    } else if (c < 0x800) {
        t[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        t[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        r.textEnd = 2;
    } else if (c < 0x10000) {
        t[0] = static_cast<unsigned char>(0xE0 | c >> 12);
        t[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        t[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        r.textEnd = 3;
    } else {
        t[0] = static_cast<unsigned char>(0xF0 | c >> 18);
        t[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
        t[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        t[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        r.textEnd = 4;
    }
    r.textAt = 0;
}

// The next byte of the text as UTF-8 (or as the bytes of a file without a
// mark), before line ends and Ctrl-Z are looked at. Control characters are
// single bytes either way, so a byte 0x0D or 0x1A is the character itself.
int NextTextByte(ScriptReader& r)
{
    if (r.textAt < r.textEnd)
        return r.text[r.textAt++];
    r.characterOffset = r.offset;
    if (r.encoding == ScriptEncoding::BYTES) {
        if (Fill(r, 1) == 0)
            return END_OF_TEXT;
        Take(r, 1);
        return r.raw[r.rawAt - 1];
    }
    const int32_t c = NextUtf16(r);
    if (c == END_OF_TEXT)
        return END_OF_TEXT;
    EncodeUtf8(static_cast<char32_t>(c), r);
    return r.text[r.textAt++];
}

} // namespace

void StartScriptReader(ScriptReader& reader, std::FILE* file)
{
    reader = {};
    reader.file = file;
    reader.line = 1;
    reader.stopOffset = -1;
    const size_t ready = Fill(reader, 3);
    const unsigned char* b = reader.raw.data();
    if (ready >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        Take(reader, 3);
    } else if (ready >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        reader.encoding = ScriptEncoding::UTF16LE;
        Take(reader, 2);
    } else if (ready >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        reader.encoding = ScriptEncoding::UTF16BE;
        Take(reader, 2);
    }
}

bool ReadScriptPiece(ScriptReader& r, ScriptPiece& piece)
{
    if (r.ended)
        return false;
    if (r.lastEndedLine) {
        ++r.line;
        r.piece = 1;
    } else {
        ++r.piece;
    }
    size_t length = 0;
    while (length < SCRIPT_PIECE_MAX) {
        int byte = NextTextByte(r);
        if (byte == END_OF_TEXT) {
            r.ended = true;
            break;
        }
        // The line feed of a CR LF, even when the CR ended the last piece.
        const bool secondHalf = byte == '\n' && r.afterCarriageReturn;
        r.afterCarriageReturn = byte == '\r';
        if (secondHalf)
            continue;
        if (byte == CTRL_Z) {
            r.ended = true;
            r.stopOffset = r.characterOffset;
            r.stopLine = r.line;
            r.stopPiece = r.piece;
            r.stopHidesBytes = Fill(r, 1) > 0;
            break;
        }
        if (byte == '\r')
            byte = '\n';
        piece[length++] = static_cast<char>(byte);
        if (byte == '\n')
            break;
    }
    piece[length] = '\0';
    r.length = length;
    r.lastEndedLine = length > 0 && piece[length - 1] == '\n';
    return length > 0;
}

int32_t LookupScriptWord(const char* token)
{
    for (size_t i = 0; i < SCRIPT_WORDS.size(); ++i)
        if (std::strcmp(token, SCRIPT_WORDS[i]) == 0)
            return static_cast<int32_t>(i + 1);
    return SCRIPT_NONE;
}

bool FindScriptEnd(std::FILE* file, ScriptEnd& end)
{
    ScriptReader reader;
    StartScriptReader(reader, file);
    const int64_t textStart = reader.offset; // after the mark
    ScriptPiece piece;
    while (ReadScriptPiece(reader, piece)) { }
    if (std::ferror(file))
        return false;
    const bool wide = reader.encoding != ScriptEncoding::BYTES;
    int64_t offset = reader.stopOffset >= 0 ? reader.stopOffset : reader.offset;
    // An odd byte at the end of UTF-16 stays after the new lines, which
    // begin on a whole code unit.
    if (wide)
        offset &= ~int64_t{1};
    end = {reader.encoding, offset, false};
    const int64_t unit = wide ? 2 : 1;
    if (offset - unit < textStart)
        return true; // no text before: the new lines start the file
    // The character before the offset; a line end there is the file's own.
    std::array<unsigned char, 2> b = {};
    end.needsLineEnd = true;
    if (offset - unit <= std::numeric_limits<long>::max() &&
        std::fseek(file, static_cast<long>(offset - unit), SEEK_SET) == 0 &&
        std::fread(b.data(), 1, static_cast<size_t>(unit), file) == static_cast<size_t>(unit)) {
        const unsigned c = !wide                         ? b[0]
            : reader.encoding == ScriptEncoding::UTF16LE ? unsigned{b[0]} | unsigned{b[1]} << 8
                                                         : unsigned{b[0]} << 8 | unsigned{b[1]};
        end.needsLineEnd = c != '\n' && c != '\r';
    }
    return true;
}

int32_t ParseScriptLine(const char* text, ScriptLine& line, ScriptSpans* spans)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (spans != nullptr)
        spans->begun = 0;
    if (*p == ';')
        return 0;
    int32_t count = 0;
    for (;;) {
        while (*p == BLANK)
            ++p;
        std::array<char, SCRIPT_TOKEN_BYTES> token;
        const auto* start = p;
        size_t length = 0;
        for (; *p > BLANK; ++p) {
            if (length == token.size() - 1) {
                NoteField(spans, count, text, start, length, 0);
                return 0; // a 15th byte: the whole line is void
            }
            token[length++] = UpperCase(*p);
        }
        token[length] = '\0';
        size_t used = 0;
        line.field[count] = count == 0 ? LookupScriptWord(token.data()) : FieldValue(token.data(), used);
        NoteField(spans, count, text, start, length, used);
        ++count;
        if (*p < BLANK || count == SCRIPT_FIELDS_MAX)
            return count;
    }
}

ScriptVerdict CheckScriptCommand(const ScriptLine& line, int32_t count)
{
    const auto& f = line.field;
    if (f[0] == SCRIPT_PENWIDTH)
        return count == SCRIPT_PENWIDTH_FIELDS ? ScriptVerdict::RUNS : ScriptVerdict::FIELD_COUNT;
    if (f[0] < SCRIPT_LINE || f[0] > SCRIPT_FILLELLIPSE)
        return ScriptVerdict::UNKNOWN_WORD;
    if (count < SCRIPT_FIGURE_FIELDS)
        return ScriptVerdict::FIELD_COUNT;
    if (f[5] < 0 || f[5] >= SCRIPT_COLOURS)
        return ScriptVerdict::COLOUR;
    return ScriptVerdict::RUNS;
}
