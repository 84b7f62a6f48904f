// The system's words for an error, from its message table.
#include "files/error_words_win.h"

std::wstring ErrorWords(DWORD error)
{
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast; inserts such
    // as %1 stay as they are, since no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    LocalFree(text);
    // A closing "\r\n" goes in two turns; back() needs the empty check first.
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r'))
        words.pop_back();
    return words;
}
