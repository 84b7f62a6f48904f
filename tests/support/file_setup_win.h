// What the file tests put where a file is to be written: nothing, a folder
// of its name, a read-only file, or a file that another program holds open
// and lets others read, write and delete (so that only a replace would fail
// on Windows).
#pragma once

#include <string>
#include <windows.h>

enum class FileSetup { NONE, FOLDER, READ_ONLY, HELD };

// Sets path up; the file, where there is one, holds bytes. Returns the
// holder's handle for HELD, else INVALID_HANDLE_VALUE.
HANDLE SetUpFile(FileSetup setup, const std::wstring& path, const std::string& bytes);
// Closes the holder's handle, if any, and removes what SetUpFile made.
void TearDownFile(const std::wstring& path, HANDLE held);
