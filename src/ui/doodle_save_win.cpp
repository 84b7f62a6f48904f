// Saving the doodle as scene-script lines at the end of the script the
// program read at start, so that the next start draws it again.
#include "ui/doodle_save_win.h"

#include <array>
#include <cstdio>
#include <string>

#include "app/scene_script.h"
#include "host/host_state_win.h"
#include "ui/doodle_record.h"

namespace {

constexpr DWORD COPY_CHUNK = 64 * 1024;

// The system's words for an error code, in the user's language.
std::wstring ErrorWords(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    LocalFree(text);
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r'))
        words.pop_back();
    if (words.empty())
        words = L"Error " + std::to_wstring(error) + L".";
    return words;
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

DWORD WriteAll(HANDLE file, const void* bytes, DWORD size)
{
    DWORD written = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr))
        return GetLastError();
    return written == size ? 0 : ERROR_HANDLE_DISK_FULL;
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
        if (const DWORD error = WriteAll(to, chunk.data(), got); error != 0)
            return error;
        if (count > 0)
            count -= got;
    }
    return 0;
}

// The new script into the temporary file: the old one up to the offset, the
// lines, the rest of the old one; flushed, so that the swap never puts a
// short file in the script's place.
DWORD WriteScript(HANDLE old, const wchar_t* temporary, int64_t offset, const std::string& lines)
{
    HANDLE file =
        CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD error = 0;
    if (old != INVALID_HANDLE_VALUE)
        error = CopyBytes(old, file, offset);
    if (error == 0)
        error = WriteAll(file, lines.data(), static_cast<DWORD>(lines.size()));
    if (error == 0 && old != INVALID_HANDLE_VALUE)
        error = CopyBytes(old, file, -1);
    if (error == 0 && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == 0)
        error = GetLastError();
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
    // no permission); it is read from the same handle.
    HANDLE old = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool exists = old != INVALID_HANDLE_VALUE;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return GetLastError();
    ScriptEnd end = {ScriptEncoding::BYTES, 0, false};
    DWORD error = exists ? FindEnd(path, end) : 0;
    std::string text = Encoded((end.needsLineEnd ? "\r\n" : "") + lines, end.encoding);

    std::wstring folder(MAX_PATH, L'\0');
    wchar_t* name = nullptr;
    std::array<wchar_t, MAX_PATH> temporary = {};
    if (error == 0) {
        const DWORD length = GetFullPathNameW(path, MAX_PATH, folder.data(), &name);
        if (length == 0 || length >= MAX_PATH || name == nullptr)
            error = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
        else
            *name = L'\0';
    }
    if (error == 0 && GetTempFileNameW(folder.c_str(), L"kvd", 0, temporary.data()) == 0)
        error = GetLastError();
    if (error == 0)
        error = WriteScript(old, temporary.data(), end.offset, text);
    if (exists)
        CloseHandle(old);
    // One rename puts the new script in place whole, or leaves the old one.
    const DWORD replace = exists ? MOVEFILE_REPLACE_EXISTING : 0;
    if (error == 0 && !MoveFileExW(temporary.data(), path, replace | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != 0 && temporary[0] != L'\0')
        DeleteFileW(temporary.data());
    return error;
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

void SaveDoodle(HWND owner)
{
    GdiFlush();
    std::array<wchar_t, MAX_PATH> path = {};
    const wchar_t* script = ScriptFilePath != nullptr ? ScriptFilePath : L"init.txt";
    const DWORD length = GetFullPathNameW(script, MAX_PATH, path.data(), nullptr);
    const DWORD error = length == 0 ? GetLastError()
        : length >= MAX_PATH        ? ERROR_FILENAME_EXCED_RANGE
                                    : SaveDoodleTo(path.data());
    if (error == 0)
        return;
    const wchar_t* shown = length > 0 ? path.data() : script;
    // Windows says only "Access is denied" for both of these.
    const DWORD attributes = GetFileAttributesW(shown);
    std::wstring reason = ErrorWords(error);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        reason = L"It is a folder, not a file. " + reason;
    else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        reason = L"The file is read-only. " + reason;
    const std::wstring text = L"The doodle could not be saved to\n" + std::wstring(shown) + L"\n\n" + reason +
        L"\n\nThe file was left as it was.";
    MessageBoxW(owner, text.c_str(), L"Korvel", MB_OK | MB_ICONWARNING);
}
