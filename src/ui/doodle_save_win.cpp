// Saving the doodle as scene-script lines at the end of the script the
// program read at start, so that the next start draws it again.
#include "ui/doodle_save_win.h"

#include <array>
#include <cstdio>
#include <string>

#include "app/script_run.h"
#include "files/error_words_win.h"
#include "files/whole_file_win.h"
#include "script/scene_script.h"
#include "surface/surface_win.h"
#include "ui/doodle_record.h"

namespace {

constexpr DWORD COPY_CHUNK = 64 * 1024;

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

// The new script: the old one (if any) up to the offset, the lines, the rest
// of the old one.
struct NewScript {
    const wchar_t* old; // null: no script yet
    int64_t offset;
    std::string lines;
};

DWORD WriteScript(HANDLE file, const void* content)
{
    const auto& script = *static_cast<const NewScript*>(content);
    if (script.old == nullptr)
        return WriteBytes(file, script.lines.data(), static_cast<DWORD>(script.lines.size()));
    // Closed again before the rename, which needs it not in use.
    HANDLE old = CreateFileW(
        script.old, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD error = CopyBytes(old, file, script.offset);
    if (error == 0)
        error = WriteBytes(file, script.lines.data(), static_cast<DWORD>(script.lines.size()));
    if (error == 0)
        error = CopyBytes(old, file, -1);
    CloseHandle(old);
    return error;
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

DWORD SaveLines(const wchar_t* path, const std::string& lines)
{
    // A read-only file or a folder is refused as Windows refuses writing to
    // them; asked here, since an administrator's (or Wine's root's) open
    // and rename would go through.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return ERROR_ACCESS_DENIED;
    // Opened for writing, to learn now whether it may be replaced (in use,
    // no permission).
    HANDLE probe = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool exists = probe != INVALID_HANDLE_VALUE;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return GetLastError();
    if (exists)
        CloseHandle(probe);
    ScriptEnd end = {ScriptEncoding::BYTES, 0, false};
    if (exists)
        if (const DWORD error = FindEnd(path, end); error != 0)
            return error;
    const NewScript script = {
        exists ? path : nullptr, end.offset, Encoded((end.needsLineEnd ? "\r\n" : "") + lines, end.encoding)};
    return PutFileInPlace(path, L"kvd", WriteScript, &script);
}

} // namespace

DWORD SaveDoodleTo(const wchar_t* path)
{
    const std::vector<DoodleBox> boxes = DoodleBoxes(Surface);
    if (boxes.empty())
        return 0;
    const DWORD error = SaveLines(path, DoodleScript(boxes, Stamp()));
    if (error == 0)
        ForgetDoodleMarks();
    return error;
}

int SaveDoodle(HWND owner)
{
    GdiFlush();
    std::array<wchar_t, MAX_PATH> path = {};
    const wchar_t* script = ScriptFilePath != nullptr ? ScriptFilePath : L"init.txt";
    const DWORD length = GetFullPathNameW(script, MAX_PATH, path.data(), nullptr);
    const DWORD error = length == 0 ? GetLastError()
        : length >= MAX_PATH        ? ERROR_FILENAME_EXCED_RANGE
                                    : SaveDoodleTo(path.data());
    if (error == 0)
        return 0;
    const wchar_t* shown = length > 0 ? path.data() : script;
    // Windows says only "Access is denied" for both of these.
    const DWORD attributes = GetFileAttributesW(shown);
    std::wstring reason = ErrorWords(error);
    if (reason.empty())
        reason = L"Error " + std::to_wstring(error) + L".";
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        reason = L"It is a folder, not a file. " + reason;
    else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        reason = L"The file is read-only. " + reason;
    const std::wstring text = L"The doodle could not be saved to\n" + std::wstring(shown) + L"\n\n" + reason +
        L"\n\nThe file was left as it was.";
    MessageBoxW(owner, text.c_str(), L"Korvel", MB_OK | MB_ICONWARNING);
    return 1;
}
