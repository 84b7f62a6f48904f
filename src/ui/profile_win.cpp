// Where korvel.ini lies, and text values kept in it as the window's position
// is: through the platform's own profile calls, wide, so that a path in any
// script survives.
#include "ui/profile_win.h"

#include <shlobj.h>
#include <vector>

#include "files/whole_file_win.h"

const char* ProfileFileName = "korvel.ini";
const wchar_t* LocalProfileFolder = nullptr;

namespace {

// The longest path the system's file calls take, and so the longest value
// worth reading.
constexpr size_t LONGEST_TEXT = 32768;

std::wstring WindowsFolderFile()
{
    std::wstring name(MAX_PATH, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, ProfileFileName, -1, name.data(), MAX_PATH);
    name.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
    return name;
}

bool Exists(const std::wstring& file)
{
    return !file.empty() && GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReadFrom(const wchar_t* section, const wchar_t* key, const std::wstring& file, std::wstring& value)
{
    if (file.empty())
        return false;
    std::vector<wchar_t> text(MAX_PATH);
    for (;;) {
        const DWORD length = GetPrivateProfileStringW(
            section, key, L"", text.data(), static_cast<DWORD>(text.size()), file.c_str());
        // A value that filled the buffer may have been cut short.
        if (length + 1 < text.size() || text.size() >= LONGEST_TEXT) {
            value.assign(text.data(), length);
            return length > 0;
        }
        text.resize(text.size() * 2);
    }
}

// Where the profile calls keep a file of that name: a bare name in the
// Windows folder.
std::wstring FullPath(const std::wstring& file)
{
    if (file.find_first_of(L"\\/:") != std::wstring::npos)
        return file;
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetWindowsDirectoryW(folder.data(), MAX_PATH);
    folder.resize(length < MAX_PATH ? length : 0);
    return folder + L"\\" + file;
}

bool FitsAnsiCodePage(const wchar_t* text)
{
    // UTF-8 as the ANSI code page holds every character, and takes no
    // default character to tell of one it lacks.
    if (GetACP() == CP_UTF8)
        return true;
    BOOL lossy = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lossy) > 0 &&
        !lossy;
}

// The new file's text, a std::wstring, as its bytes.
DWORD WriteText(WholeFile& file, const void* content)
{
    const auto* text = static_cast<const std::wstring*>(content);
    return WriteWholeFile(file, text->data(), text->size() * sizeof(wchar_t));
}

// Makes the file UTF-16 with its mark, which the profile calls then keep:
// its text read in the ANSI code page (or as UTF-8 after that mark), put
// back whole or not at all. A file not there yet starts as the mark alone.
DWORD MakeUtf16(const std::wstring& file)
{
    std::vector<char> bytes;
    HANDLE in = CreateFileW(
        file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
        return GetLastError();
    if (in != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size = {};
        DWORD got = 0;
        DWORD error = GetFileSizeEx(in, &size) ? 0 : GetLastError();
        // A profile file is small; one beyond 16 MB is no profile file.
        if (error == 0 && size.QuadPart >= (1 << 24))
            error = ERROR_FILE_TOO_LARGE;
        bytes.resize(error == 0 ? static_cast<size_t>(size.QuadPart) : 0);
        if (error == 0 && !ReadFile(in, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
            error = GetLastError();
        else if (error == 0 && got != bytes.size())
            error = ERROR_READ_FAULT;
        CloseHandle(in);
        if (error != 0)
            return error;
    }
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return 0;
    UINT codePage = CP_ACP;
    size_t skip = 0;
    if (bytes.size() >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF')
        codePage = CP_UTF8, skip = 3;
    std::wstring text = L"\xFEFF";
    if (bytes.size() > skip) {
        const int characters = static_cast<int>(bytes.size() - skip);
        const int length = MultiByteToWideChar(codePage, 0, bytes.data() + skip, characters, nullptr, 0);
        if (length == 0)
            return GetLastError();
        text.resize(1 + static_cast<size_t>(length));
        MultiByteToWideChar(codePage, 0, bytes.data() + skip, characters, text.data() + 1, length);
    }
    // What the profile calls hold of the old file goes to the disk first,
    // and the new one is read afresh.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    WholeFile whole;
    return PutFileInPlace(whole, file.c_str(), L"kvi", WriteText, &text);
}

// One value into one file, UTF-16 first where it needs that.
DWORD WriteTo(const wchar_t* section, const wchar_t* key, const wchar_t* value, const std::wstring& file)
{
    DWORD error = value != nullptr && !FitsAnsiCodePage(value) ? MakeUtf16(FullPath(file)) : 0;
    if (error == 0 && !WritePrivateProfileStringW(section, key, value, file.c_str()))
        error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    return error;
}

} // namespace

std::wstring LocalProfileFolderPath()
{
    if (LocalProfileFolder != nullptr)
        return LocalProfileFolder;
    PWSTR appData = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &appData)))
        folder = std::wstring(appData) + L"\\Korvel";
    CoTaskMemFree(appData);
    return folder;
}

std::wstring LocalProfilePath()
{
    const std::wstring folder = LocalProfileFolderPath();
    return folder.empty() ? folder : folder + L"\\korvel.ini";
}

bool ReadProfileText(const wchar_t* section, const wchar_t* key, std::wstring& value)
{
    return ReadFrom(section, key, LocalProfilePath(), value) ||
        ReadFrom(section, key, WindowsFolderFile(), value);
}

DWORD WriteProfileText(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    const std::wstring local = LocalProfilePath();
    if (value == nullptr) {
        // Out of both files; where one refuses, the key is still read.
        const DWORD error = WriteTo(section, key, nullptr, WindowsFolderFile());
        if (Exists(local))
            WriteTo(section, key, nullptr, local);
        std::wstring left;
        return !ReadProfileText(section, key, left) ? 0 : error != 0 ? error : ERROR_ACCESS_DENIED;
    }
    const DWORD error = WriteTo(section, key, value, WindowsFolderFile());
    if (error == 0) {
        // The user's own copy would be read in its place.
        if (Exists(local))
            WriteTo(section, key, nullptr, local);
        return 0;
    }
    const std::wstring folder = LocalProfileFolderPath();
    if (folder.empty())
        return error;
    CreateDirectoryW(folder.c_str(), nullptr);
    return WriteTo(section, key, value, local);
}
