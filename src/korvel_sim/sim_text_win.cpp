// korvel-sim's text between UTF-8, UTF-16 and the console.
#include "korvel_sim/sim_text_win.h"

#include <algorithm>
#include <io.h>
#include <shellapi.h>

#include "files/error_words_win.h"

namespace {

// Counted in UTF-16 units of two bytes, so a full piece is 16 KB.
constexpr size_t CONSOLE_PIECE = 8192;

} // namespace

// Takes the arguments from the wide command line, so characters outside the ANSI code page reach
// UTF-8 intact. The program's name stays at index 0, where ParseSimOptions skips it; if the split
// fails, the list is empty.
std::vector<std::string> CommandLineArguments()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < count; ++i)
        arguments.push_back(Narrowed(wide[i]));
    // The pointers and their strings are one block, released by this single call.
    LocalFree(wide);
    return arguments;
}

// The first conversion only measures, the second fills. With the length passed explicitly, no
// terminator is counted; empty text returns early because the API rejects a length of 0.
std::wstring Widened(const std::string& text)
{
    if (text.empty())
        return L"";
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrowed(const std::wstring& text)
{
    if (text.empty())
        return "";
    const int length = WideCharToMultiByte(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string ErrorText(DWORD error)
{
    std::wstring words = ErrorWords(error);
    while (!words.empty() && words.back() == L'.')
        words.pop_back();
    // Without words the code stands in: 5 gives "error 0x00000005".
    if (words.empty()) {
        char code[32];
        std::snprintf(code, sizeof code, "error 0x%08lX", static_cast<unsigned long>(error));
        return code;
    }
    return Narrowed(words);
}

// GetConsoleMode succeeds only on a console, which gets UTF-16; a file or pipe gets the UTF-8
// bytes through the stream.
bool WriteText(std::FILE* stream, const std::string& text)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return std::fputs(text.c_str(), stream) >= 0;
    // What the stream holds goes first, in its order.
    std::fflush(stream);
    // In pieces: the console of Windows 7 takes no more than some 64 KB a
    // call. A piece never ends between the two halves of a UTF-16 pair.
    const std::wstring wide = Widened(text);
    for (size_t at = 0; at < wide.size();) {
        size_t piece = std::min<size_t>(wide.size() - at, CONSOLE_PIECE);
        // With a high surrogate at index 8191 and more text after it, the piece shrinks to 8191
        // and the pair opens the next one.
        if (at + piece < wide.size() && wide[at + piece - 1] >= 0xD800 && wide[at + piece - 1] <= 0xDBFF)
            --piece;
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(piece), &written, nullptr))
            return false;
        at += piece;
    }
    return true;
}
