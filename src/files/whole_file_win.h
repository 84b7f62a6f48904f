// Replacing a file whole or not at all: what korvel-sim's pictures and the
// doodle's save use, so that a failure or a stop never leaves a short or
// mixed file. The new file is written beside the file that the path leads
// to (through symbolic links and junctions, which stay as they are) and then
// takes its place, with its attributes and, on Windows, its security.
#pragma once

#include <cstdint>
#include <string>
#include <windows.h>

// Why a file cannot be put in place where the system's error alone would
// mislead or say nothing; each program tells it in its own words, before
// the system's.
enum class FileRefusal : uint8_t {
    NONE,
    FOLDER, // the path names a folder
    DEVICE, // a device such as NUL or COM1
    NO_FOLDER, // the folder it would go in is not there
    FOLDER_REFUSES, // its folder takes no new file
    TOO_LONG, // a name longer than file systems take
    READ_ONLY, // the file is read-only
    IN_USE, // another program has it open
};

// A new file being written beside its target, to take the target's place.
struct WholeFile {
    HANDLE handle = INVALID_HANDLE_VALUE; // the new file, open for writing
    std::wstring target; // the file it replaces, where the path's links lead
    std::wstring temporary; // the new file's path
    DWORD attributes = FILE_ATTRIBUTE_NORMAL; // the target's, which the new file takes
    bool marked = false; // the new file goes when its handle closes
    bool replaces = false; // the target was there when the file was started
    DWORD error = 0; // the first failed write; later writes do nothing
    FileRefusal refusal = FileRefusal::NONE; // why it could not be started
    std::wstring kept; // after a failed replace: the finished file, kept beside the target
    bool targetGone = false; // the failed replace took the target away: kept holds all there is
};

// Makes the new file PREFIXXXXX.EXT (EXT the target's extension) in the
// folder of the file that path leads to, and keeps it open, marked for
// deletion until it is finished, so that a process that is killed leaves
// nothing behind. An existing target must be a file, not read-only, that
// opens for writing and deleting with no other program holding it; it is
// not changed.
// A long run starts its file before its first frame, and so knows that it
// can end in place. 0 or the Windows error code, with the refusal in file.
DWORD StartWholeFile(WholeFile& file, const wchar_t* path, const wchar_t* prefix);
// Appends to the new file. After a failure nothing more is written, and
// FinishWholeFile returns that failure.
DWORD WriteWholeFile(WholeFile& file, const void* bytes, size_t size);
// Flushes and closes the new file and puts it in the target's place (the
// platform's ReplaceFileW, which keeps the target's attributes and security
// where a rename would not). When that last step fails, the finished file is
// kept and named in file.kept if keep is set or the target is no longer
// there as it was, and removed otherwise. 0 or the Windows error code.
DWORD FinishWholeFile(WholeFile& file, bool keep);
// Closes and removes the new file; the target stays as it was.
void AbandonWholeFile(WholeFile& file);

// What goes into the new file: written to file (whose target tells what it
// replaces), from what the caller handed in as content. Returns 0 or the
// Windows error code.
using FileContent = DWORD (*)(WholeFile& file, const void* content);

// The whole replace at once, for files that are quick to make again:
// StartWholeFile, write, FinishWholeFile. On a failure before the last step
// the new file is removed and path is as it was. Returns 0 or the Windows
// error code; file tells the rest.
DWORD PutFileInPlace(
    WholeFile& file, const wchar_t* path, const wchar_t* prefix, FileContent write, const void* content);

// The full path of path, however long. 0 or the Windows error code.
DWORD FullPath(const wchar_t* path, std::wstring& full);

// Writes size bytes; a write that takes fewer is a full disk.
DWORD WriteBytes(HANDLE file, const void* bytes, DWORD size);
