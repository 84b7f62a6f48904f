// The file tests' setups in place of a file.
#include "support/file_setup_win.h"

HANDLE SetUpFile(FileSetup setup, const std::wstring& path, const std::string& bytes)
{
    if (setup == FileSetup::NONE)
        return INVALID_HANDLE_VALUE;
    if (setup == FileSetup::FOLDER) {
        CreateDirectoryW(path.c_str(), nullptr);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (setup == FileSetup::READ_ONLY) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void TearDownFile(const std::wstring& path, HANDLE held)
{
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(path.c_str());
}
