// Replacing a file through a temporary one beside it.
#include "files/whole_file_win.h"

#include <array>

namespace {

// The content, then a flush to the disk, so that the rename never puts a
// short file in the target's place.
DWORD Fill(const wchar_t* name, FileContent write, const void* content)
{
    HANDLE file =
        CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD error = write(file, content);
    if (error == 0 && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == 0)
        error = GetLastError();
    return error;
}

} // namespace

DWORD WriteBytes(HANDLE file, const void* bytes, DWORD size)
{
    DWORD written = 0;
    DWORD error = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr))
        error = GetLastError();
    else if (written != size)
        error = ERROR_HANDLE_DISK_FULL;
    return error;
}

DWORD FolderOf(const wchar_t* path, std::array<wchar_t, MAX_PATH>& folder)
{
    wchar_t* name = nullptr;
    const DWORD length = GetFullPathNameW(path, MAX_PATH, folder.data(), &name);
    if (length == 0)
        return GetLastError();
    if (length >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    // A path that ends in a separator names a folder, not a file.
    if (name == nullptr)
        return ERROR_DIRECTORY;
    *name = L'\0';
    return 0;
}

DWORD PutFileInPlace(const wchar_t* path, const wchar_t* prefix, FileContent write, const void* content)
{
    std::array<wchar_t, MAX_PATH> folder = {};
    const DWORD found = FolderOf(path, folder);
    if (found != 0)
        return found;
    std::array<wchar_t, MAX_PATH> temporary = {};
    if (GetTempFileNameW(folder.data(), prefix, 0, temporary.data()) == 0)
        return GetLastError();
    DWORD error = Fill(temporary.data(), write, content);
    if (error == 0 &&
        !MoveFileExW(temporary.data(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != 0)
        DeleteFileW(temporary.data());
    return error;
}
