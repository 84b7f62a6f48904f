// Reading and parsing of the scene script; nothing here touches the platform.
#include "app/scene_script.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes at or below this end a field; below it they end the line.
constexpr unsigned char BLANK = 0x20;

// A magnitude beyond every 32-bit value; digits past it change nothing.
constexpr int64_t MAGNITUDE_CAP = int64_t{INT32_MAX} + 1;

char UpperCase(unsigned char byte)
{
    return static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte);
}

// Signed decimal: an optional sign, then digits up to the first other byte.
// Values beyond 32 bits saturate, so a far-away coordinate stays far away.
int32_t FieldValue(const char* token)
{
    const char* p = token;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min(magnitude * 10 + (*p - '0'), MAGNITUDE_CAP);
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

bool ReadScriptPiece(std::FILE* file, ScriptPiece& piece)
{
    return std::fgets(piece.data(), SCRIPT_PIECE_MAX + 1, file) != nullptr;
}

int32_t LookupScriptWord(const char* token)
{
    for (size_t i = 0; i < SCRIPT_WORDS.size(); ++i)
        if (std::strcmp(token, SCRIPT_WORDS[i]) == 0)
            return static_cast<int32_t>(i + 1);
    return SCRIPT_NONE;
}

int32_t ParseScriptLine(const char* text, ScriptLine& line)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (*p == ';')
        return 0;
    int32_t count = 0;
    for (;;) {
        while (*p == BLANK)
            ++p;
        std::array<char, SCRIPT_TOKEN_BYTES> token;
        size_t length = 0;
        for (; *p > BLANK; ++p) {
            if (length == token.size() - 1)
                return 0; // a 15th byte: the whole line is void
            token[length++] = UpperCase(*p);
        }
        token[length] = '\0';
        line.field[count] = count == 0 ? LookupScriptWord(token.data()) : FieldValue(token.data());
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
