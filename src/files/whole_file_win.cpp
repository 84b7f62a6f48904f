// Replacing a file through a new one beside it.
#include "files/whole_file_win.h"

#include "files/whole_file_names.h"

namespace {

// The attributes that a replace carries over; read-only is refused before,
// and the rest belong to the file system.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Four hexadecimal digits name the new file.
constexpr uint32_t TEMPORARY_NAMES = 0x10000;

DWORD Refuse(WholeFile& file, FileRefusal refusal, DWORD error)
{
    file.refusal = refusal;
    return error;
}

// Where an open file really is: the links and junctions on its way
// resolved, so that the new file replaces the file they lead to and they
// stay links. A path the system cannot tell (some network file systems)
// stays as it was given.
std::wstring FinalPath(HANDLE handle, const std::wstring& given)
{
    std::wstring final(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return given;
        if (length < final.size()) {
            final.resize(length);
            return ExtendedPath(final);
        }
        final.assign(length, L'\0');
    }
    return given;
}

// The existing target: a file that no other program holds open and that
// this program may write and delete, opened and closed again without a
// change.
DWORD OpenTarget(WholeFile& file, const std::wstring& path, DWORD attributes)
{
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Refuse(file, FileRefusal::FOLDER, ERROR_ACCESS_DENIED);
    // Refused as Windows refuses writing to it; asked here, since an
    // administrator's (or Wine's root's) open and replace would go through.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Refuse(file, FileRefusal::READ_ONLY, ERROR_ACCESS_DENIED);
    // Shared with no one: any other program's handle refuses it, as it would
    // refuse the replace at the end.
    HANDLE target = CreateFileW(
        path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        return Refuse(file, inUse ? FileRefusal::IN_USE : FileRefusal::NONE, error);
    }
    // The attributes of the file the path leads to: a link's own are not
    // its file's.
    BY_HANDLE_FILE_INFORMATION info = {};
    const DWORD error = GetFileInformationByHandle(target, &info) ? 0 : GetLastError();
    if (error == 0) {
        file.target = FinalPath(target, path);
        file.attributes = info.dwFileAttributes & KEPT_ATTRIBUTES;
        if (file.attributes == 0)
            file.attributes = FILE_ATTRIBUTE_NORMAL;
        file.replaces = true;
    }
    CloseHandle(target);
    return error;
}

// Wine's ReplaceFileW moves the old file aside before it moves the new one
// in, two steps between which neither is in place, and leaves its own
// temporary file behind when the second fails; nor does it keep the
// attributes. There a rename replaces, which is one step, and the new file
// carries the attributes it was made with. Wine keeps no Windows security
// to lose: a unix file's mode cannot be carried over through its calls.
bool UnderWine()
{
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// While it is written, the new file goes when its handle closes, also when
// the process is killed; finished, it stays.
bool MarkForDeletion(HANDLE handle, bool gone)
{
    FILE_DISPOSITION_INFO disposition = {static_cast<BOOLEAN>(gone ? TRUE : FALSE)};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// The new file, made here rather than by GetTempFileNameW, which under Wine
// reports a name in a folder that takes no file without making it.
DWORD MakeTemporary(WholeFile& file, const wchar_t* prefix)
{
    const std::wstring folder = file.target.substr(0, NameStart(file.target));
    const uint32_t start = GetTickCount() ^ (GetCurrentProcessId() << 4);
    for (uint32_t i = 0; i < TEMPORARY_NAMES; ++i) {
        file.temporary = folder + TemporaryName(file.target, prefix, (start + i) % TEMPORARY_NAMES);
        file.handle = CreateFileW(
            file.temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, file.attributes, nullptr);
        if (file.handle != INVALID_HANDLE_VALUE) {
            // Where the file system takes no such mark, a kill leaves the
            // file; nothing else changes.
            file.marked = MarkForDeletion(file.handle, true);
            return 0;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            continue;
        file.temporary.clear();
        if (error == ERROR_ACCESS_DENIED)
            return Refuse(file, FileRefusal::FOLDER_REFUSES, error);
        return error;
    }
    file.temporary.clear();
    return ERROR_FILE_EXISTS;
}

} // namespace

DWORD FullPath(const wchar_t* path, std::wstring& full)
{
    const DWORD need = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (need == 0)
        return GetLastError();
    full.assign(need, L'\0');
    const DWORD length = GetFullPathNameW(path, need, full.data(), nullptr);
    if (length == 0 || length >= need)
        return length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    full.resize(length);
    return 0;
}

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

DWORD StartWholeFile(WholeFile& file, const wchar_t* path, const wchar_t* prefix)
{
    file = WholeFile{};
    std::wstring full;
    if (const DWORD error = FullPath(path, full); error != 0)
        return error;
    // The system's own names for a device (NUL, COM1, CON) come back as
    // "\\.\NAME".
    if (full.rfind(L"\\\\.\\", 0) == 0)
        return Refuse(file, FileRefusal::DEVICE, ERROR_BAD_PATHNAME);
    // A path that ends in a separator names a folder, not a file.
    if (NameStart(full) == full.size())
        return Refuse(file, FileRefusal::FOLDER, ERROR_DIRECTORY);
    // Wine calls such a name missing.
    if (HasOverlongName(full))
        return Refuse(file, FileRefusal::TOO_LONG, ERROR_FILENAME_EXCED_RANGE);
    const std::wstring extended = ExtendedPath(full);
    const DWORD attributes = GetFileAttributesW(extended.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (const DWORD error = OpenTarget(file, extended, attributes); error != 0)
            return error;
    } else if (const DWORD error = GetLastError(); error == ERROR_FILE_NOT_FOUND) {
        file.target = extended;
    } else {
        return Refuse(
            file, error == ERROR_PATH_NOT_FOUND ? FileRefusal::NO_FOLDER : FileRefusal::NONE, error);
    }
    return MakeTemporary(file, prefix);
}

DWORD WriteWholeFile(WholeFile& file, const void* bytes, size_t size)
{
    const auto* at = static_cast<const char*>(bytes);
    while (file.error == 0 && size > 0) {
        const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        file.error = WriteBytes(file.handle, at, piece);
        at += piece;
        size -= piece;
    }
    return file.error;
}

DWORD FinishWholeFile(WholeFile& file, bool keep)
{
    if (file.handle == INVALID_HANDLE_VALUE)
        return file.error != 0 ? file.error : ERROR_INVALID_HANDLE;
    // On the disk before it takes the target's place, so that a crash never
    // puts a short file there.
    DWORD error = file.error;
    if (error == 0 && !FlushFileBuffers(file.handle))
        error = GetLastError();
    if (error == 0 && file.marked && !MarkForDeletion(file.handle, false))
        error = GetLastError();
    if (!CloseHandle(file.handle) && error == 0)
        error = GetLastError();
    file.handle = INVALID_HANDLE_VALUE;
    if (error != 0) {
        DeleteFileW(file.temporary.c_str());
        file.temporary.clear();
        return error;
    }
    bool placed = false;
    bool targetGone = false;
    const bool replaceCall = file.replaces && !UnderWine();
    if (replaceCall) {
        placed = ReplaceFileW(file.target.c_str(), file.temporary.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        error = placed ? 0 : GetLastError();
        // The old file is no longer there under its name: the new one takes
        // the name by a plain rename, or stays.
        targetGone = error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
            error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 || error == ERROR_FILE_NOT_FOUND;
    }
    // A rename, one step that leaves the old file or the new one: under Wine,
    // for a file that was not there at the start (one that came meanwhile is
    // not replaced, since nothing checked it), or after ReplaceFileW lost
    // the old one.
    if (!placed &&
        (!replaceCall || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_FILE_NOT_FOUND)) {
        const DWORD flags =
            MOVEFILE_WRITE_THROUGH | (file.replaces && !targetGone ? MOVEFILE_REPLACE_EXISTING : 0);
        placed = MoveFileExW(file.temporary.c_str(), file.target.c_str(), flags) != 0;
        if (!placed && error == 0)
            error = GetLastError();
    }
    if (placed) {
        file.temporary.clear();
        return 0;
    }
    file.targetGone = targetGone;
    if (keep || targetGone)
        file.kept = PlainPath(file.temporary);
    else
        DeleteFileW(file.temporary.c_str());
    file.temporary.clear();
    return error;
}

void AbandonWholeFile(WholeFile& file)
{
    if (file.handle != INVALID_HANDLE_VALUE)
        CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
    // Gone with its handle, where it was marked.
    if (!file.temporary.empty())
        DeleteFileW(file.temporary.c_str());
    file.temporary.clear();
}

DWORD PutFileInPlace(
    WholeFile& file, const wchar_t* path, const wchar_t* prefix, FileContent write, const void* content)
{
    if (const DWORD error = StartWholeFile(file, path, prefix); error != 0)
        return error;
    if (const DWORD error = write(file, content); error != 0) {
        AbandonWholeFile(file);
        return error;
    }
    return FinishWholeFile(file, false);
}
