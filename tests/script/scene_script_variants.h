// One scene script as editors save it: with or without a mark, in UTF-8 or
// UTF-16 of either byte order, with CR, LF, CR LF or mixed line ends. Each
// variant must read as the plain LF file it is made from.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The text with each line feed replaced by the next of ends in turn. A CR
// end is never followed by a lone LF end, which would make one CR LF of two.
inline std::string WithLineEnds(const std::string& lf, const std::vector<std::string>& ends)
{
    std::string out;
    size_t turn = 0;
    for (char c : lf) {
        if (c != '\n') {
            out += c;
            continue;
        }
        std::string end = ends[turn++ % ends.size()];
        if (!out.empty() && out.back() == '\r' && end == "\n")
            end = "\r\n";
        out += end;
    }
    return out;
}

// UTF-16 with its mark, from valid UTF-8.
inline std::string Utf16(const std::string& utf8, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](unsigned u) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

struct ScriptVariant {
    std::string name;
    std::string bytes;
};

// Every way of saving the LF text lf but the plain one.
inline std::vector<ScriptVariant> ScriptVariants(const std::string& lf)
{
    const std::vector<std::string> mixed = {"\r", "\n", "\r\n"};
    const std::string crlf = WithLineEnds(lf, {"\r\n"});
    return {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + lf},
        {"UTF-8 with its mark, CR LF", "\xEF\xBB\xBF" + crlf},
        {"UTF-16 LE, CR LF", Utf16(crlf, false)},
        {"UTF-16 BE, CR LF", Utf16(crlf, true)},
        {"UTF-16 LE, LF", Utf16(lf, false)},
        {"UTF-16 BE, CR", Utf16(WithLineEnds(lf, {"\r"}), true)},
        {"UTF-16 LE, mixed", Utf16(WithLineEnds(lf, mixed), false)},
        {"CR", WithLineEnds(lf, {"\r"})},
        {"CR LF", crlf},
        {"mixed CR, LF and CR LF", WithLineEnds(lf, mixed)},
    };
}
