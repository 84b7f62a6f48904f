// Path and name arithmetic of the whole-file replace.
#include "files/whole_file_names.h"

namespace {

// An extension longer than this is no type a program would know by: such a
// temporary file goes without one.
constexpr size_t EXTENSION_MAX_CHARS = 16;

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool StartsWith(const std::wstring& text, const wchar_t* start)
{
    return text.rfind(start, 0) == 0;
}

} // namespace

size_t NameStart(const std::wstring& path)
{
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]) || path[i - 1] == L':')
            return i;
    return 0;
}

std::wstring TemporaryName(const std::wstring& target, const std::wstring& prefix, uint32_t n)
{
    const std::wstring name = target.substr(NameStart(target));
    // A dot that starts the name (".profile") begins no extension.
    const size_t dot = name.rfind(L'.');
    const bool extended =
        dot != std::wstring::npos && dot > 0 && name.size() - dot <= EXTENSION_MAX_CHARS + 1;
    constexpr wchar_t HEX[] = L"0123456789abcdef";
    std::wstring result = prefix;
    for (int shift = 12; shift >= 0; shift -= 4)
        result += HEX[(n >> shift) & 0xF];
    if (extended)
        result += name.substr(dot);
    return result;
}

std::wstring ExtendedPath(const std::wstring& full)
{
    if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\"))
        return full;
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring PlainPath(const std::wstring& path)
{
    if (StartsWith(path, L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (StartsWith(path, L"\\\\?\\"))
        return path.substr(4);
    return path;
}

bool HasOverlongName(const std::wstring& path)
{
    size_t run = 0;
    for (const wchar_t c : path) {
        run = IsSeparator(c) ? 0 : run + 1;
        if (run > NAME_MAX_CHARS)
            return true;
    }
    return false;
}

std::wstring MiddleShortened(const std::wstring& path, size_t max)
{
    if (path.size() <= max)
        return path;
    if (max == 0)
        return L"";
    // The ellipsis takes one; the end gets the larger half of the rest.
    size_t head = (max - 1) / 2;
    size_t tail = max - 1 - head;
    if (head > 0 && IsHighSurrogate(path[head - 1]))
        --head;
    if (tail > 0 && IsLowSurrogate(path[path.size() - tail]))
        --tail;
    return path.substr(0, head) + L"\u2026" + path.substr(path.size() - tail);
}
