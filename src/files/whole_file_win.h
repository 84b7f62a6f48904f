// Replacing a file whole or not at all (an atomic replace): what korvel-sim's
// pictures and the doodle's save use, so that a failure or a stop never
// leaves a short file.
#pragma once

#include <array>
#include <windows.h>

// What goes into the new file: written through file, from what the caller
// handed in as content. Returns 0 or the Windows error code.
using FileContent = DWORD (*)(HANDLE file, const void* content);

// Makes a new temporary file PREFIXXXXX.tmp in path's folder (the same
// volume, so that the rename cannot turn into a copy), has write fill it,
// flushes it and renames it over path. On a failure the temporary file is
// removed and path is as it was. Returns 0 or the Windows error code.
DWORD PutFileInPlace(const wchar_t* path, const wchar_t* prefix, FileContent write, const void* content);

// Writes size bytes; a write that takes fewer is a full disk.
DWORD WriteBytes(HANDLE file, const void* bytes, DWORD size);

// The full path of the folder that holds path, with its closing backslash:
// where a temporary file goes that is to be renamed over path. Returns 0 or
// the Windows error code.
DWORD FolderOf(const wchar_t* path, std::array<wchar_t, MAX_PATH>& folder);
