// Saving the doodle as scene-script lines at the end of the script the
// program read at start, so that the next start draws it again.
#include "ui/doodle_save_win.h"

#include <array>
#include <cstdio>
#include <string>

#include "app/script_run.h"
#include "files/error_words_win.h"
#include "files/whole_file_names.h"
#include "files/whole_file_win.h"
#include "script/scene_script.h"
#include "surface/surface_win.h"
#include "ui/doodle_record.h"

namespace {

constexpr DWORD COPY_CHUNK = 64 * 1024;
// A longer path is shown shortened in its middle: a message box breaks a
// line without blanks anywhere, and the file's name is at its end.
constexpr size_t MESSAGE_PATH_CHARS = 120;

// The system's words for an error code, in the user's language.
std::wstring ReasonWords(DWORD error)
{
    const std::wstring words = ErrorWords(error);
    return words.empty() ? L"エラー " + std::to_wstring(error) : words;
}

std::string Stamp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::array<char, 32> text;
    std::snprintf(text.data(), text.size(), "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay,
        now.wHour, now.wMinute, now.wSecond);
    return text.data();
}

// The lines in the file's own encoding: the script reader takes UTF-16 only
// whole, so lines added to such a file are UTF-16 of the same byte order.
std::string Encoded(const std::string& lines, ScriptEncoding encoding)
{
    if (encoding == ScriptEncoding::BYTES)
        return lines;
    std::string wide;
    for (const char c : lines) {
        wide += encoding == ScriptEncoding::UTF16LE ? c : '\0';
        wide += encoding == ScriptEncoding::UTF16LE ? '\0' : c;
    }
    return wide;
}

// Copies count bytes (all that is left when count is negative) from one file
// to the other.
DWORD CopyBytes(HANDLE from, HANDLE to, int64_t count)
{
    std::string chunk(COPY_CHUNK, '\0');
    while (count != 0) {
        const DWORD want = count < 0 || count > COPY_CHUNK ? COPY_CHUNK : static_cast<DWORD>(count);
        DWORD got = 0;
        if (!ReadFile(from, chunk.data(), want, &got, nullptr))
            return GetLastError();
        if (got == 0)
            return count < 0 ? 0 : ERROR_HANDLE_EOF;
        if (const DWORD error = WriteBytes(to, chunk.data(), got); error != 0)
            return error;
        if (count > 0)
            count -= got;
    }
    return 0;
}

// Where the lines go in the script there is, read by the script's own reader.
DWORD FindEnd(const wchar_t* path, ScriptEnd& end)
{
    std::FILE* file = _wfopen(path, L"rb");
    if (file == nullptr)
        return ERROR_READ_FAULT;
    const bool read = FindScriptEnd(file, end);
    std::fclose(file);
    return read ? 0 : ERROR_READ_FAULT;
}

// The new script: the old one (if any) up to where the lines go, the lines in
// its encoding, the rest of the old one.
DWORD WriteScript(WholeFile& file, const void* content)
{
    const auto& lines = *static_cast<const std::string*>(content);
    if (!file.replaces)
        return WriteBytes(file.handle, lines.data(), static_cast<DWORD>(lines.size()));
    ScriptEnd end = {ScriptEncoding::BYTES, 0, false};
    if (const DWORD error = FindEnd(file.target.c_str(), end); error != 0)
        return error;
    const std::string added = Encoded((end.needsLineEnd ? "\r\n" : "") + lines, end.encoding);
    // Closed again before the replace, which needs it not in use.
    HANDLE old = CreateFileW(file.target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD error = CopyBytes(old, file.handle, end.offset);
    if (error == 0)
        error = WriteBytes(file.handle, added.data(), static_cast<DWORD>(added.size()));
    if (error == 0)
        error = CopyBytes(old, file.handle, -1);
    CloseHandle(old);
    return error;
}

// The cause in the menu's language, where the system's words alone would
// mislead or say nothing.
struct RefusalWording {
    FileRefusal refusal;
    const wchar_t* words;
};
constexpr RefusalWording REFUSAL_WORDS[] = {
    {FileRefusal::FOLDER, L"ファイルではなくフォルダーです。"},
    {FileRefusal::DEVICE, L"ファイルではなくデバイスです。"},
    {FileRefusal::NO_FOLDER, L"保存先のフォルダーがありません。"},
    {FileRefusal::FOLDER_REFUSES, L"保存先のフォルダーに新しいファイルを作れません。"},
    {FileRefusal::TOO_LONG, L"パスの中に長すぎる名前があります。"},
    {FileRefusal::READ_ONLY, L"ファイルは読み取り専用です。"},
    {FileRefusal::IN_USE, L"ほかのプログラムがファイルを開いています。"},
};

const wchar_t* RefusalWords(FileRefusal refusal)
{
    for (const RefusalWording& text : REFUSAL_WORDS)
        if (text.refusal == refusal)
            return text.words;
    return nullptr;
}

} // namespace

DWORD SaveDoodleTo(const wchar_t* path, WholeFile& file)
{
    file = WholeFile{};
    const std::vector<DoodleBox> boxes = DoodleBoxes(Surface);
    if (boxes.empty())
        return 0;
    // The new script beside the one that path leads to; a failed replace
    // leaves the old script, and the doodle is still there to save again.
    const std::string lines = DoodleScript(boxes, Stamp());
    const DWORD error = PutFileInPlace(file, path, L"kvd", WriteScript, &lines);
    if (error == 0)
        ForgetDoodleMarks();
    return error;
}

DWORD SaveDoodleTo(const wchar_t* path)
{
    WholeFile file;
    return SaveDoodleTo(path, file);
}

std::wstring DoodleSaveMessage(const std::wstring& path, DWORD error, const WholeFile& file)
{
    std::wstring text =
        L"落書きを保存できませんでした。\n" + MiddleShortened(path, MESSAGE_PATH_CHARS) + L"\n\n";
    if (const wchar_t* cause = RefusalWords(file.refusal))
        text += std::wstring(cause) + L"\n";
    // A device is refused by the program, not by the system.
    if (file.refusal != FileRefusal::DEVICE)
        text += ReasonWords(error) + L"\n";
    text += file.targetGone ? L"\n元のファイルはなくなりました。" : L"\nファイルは元のままです。";
    if (!file.kept.empty())
        text += L"\n新しい内容はここに残してあります:\n" + MiddleShortened(file.kept, MESSAGE_PATH_CHARS);
    return text;
}

const wchar_t* DoodleScriptPath()
{
    return ScriptFilePath != nullptr ? ScriptFilePath : L"init.txt";
}

int SaveDoodle(HWND owner)
{
    GdiFlush();
    const wchar_t* script = DoodleScriptPath();
    // Named in full, however long: the save itself takes any length.
    std::wstring path;
    if (FullPath(script, path) != 0)
        path = script;
    WholeFile file;
    const DWORD error = SaveDoodleTo(path.c_str(), file);
    if (error == 0)
        return 0;
    MessageBoxW(owner, DoodleSaveMessage(path, error, file).c_str(), L"Korvel", MB_OK | MB_ICONWARNING);
    return 1;
}
