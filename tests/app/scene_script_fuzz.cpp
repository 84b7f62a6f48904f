// Fuzz target for the scene script's reading and parsing: arbitrary bytes as
// one line for ParseScriptLine, checked against a plain re-statement of the
// line rules, and as a whole file for ReadScriptPiece, whose pieces must give
// back the input exactly.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/scene_script.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The fields of a line the slow way: cut at the first control byte, split at
// blanks; an empty line or a trailing blank adds one empty field.
int32_t ReferenceParse(const std::string& text, ScriptLine& line)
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
    const int32_t count = ParseScriptLine(text, line);
    ScriptLine expected;
    expected.field.fill(0);
    const int32_t expectedCount = ReferenceParse(std::string(text, strnlen(text, length)), expected);
    Check(count == expectedCount);
    Check(count >= 0 && count <= SCRIPT_FIELDS_MAX);
    for (int32_t i = 0; i < count; ++i)
        Check(line.field[i] == expected.field[i]);
    if (count > 0)
        Check(line.field[0] >= SCRIPT_NONE && line.field[0] <= SCRIPT_FILLELLIPSE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    bytes.push_back('\0');
    CheckParse(bytes.data(), size);

    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(bytes.data(), size, "r");
    Check(file != nullptr);
    ScriptPiece piece;
    size_t at = 0;
    while (ReadScriptPiece(file, piece)) {
        const size_t length = static_cast<size_t>(std::ftell(file)) - at;
        // Each piece: 1 to 254 bytes of the input in order, zero-terminated,
        // ending at its only line feed, at the 254th byte or at the end.
        Check(length >= 1 && length <= SCRIPT_PIECE_MAX);
        Check(std::memcmp(piece.data(), data + at, length) == 0 && piece[length] == '\0');
        const void* feed = std::memchr(piece.data(), '\n', length);
        Check(feed == nullptr || feed == piece.data() + length - 1);
        Check(feed != nullptr || length == SCRIPT_PIECE_MAX || at + length == size);
        CheckParse(piece.data(), length);
        at += length;
    }
    Check(at == size);
    std::fclose(file);
    return 0;
}
