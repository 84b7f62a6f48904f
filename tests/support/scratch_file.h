// A scratch file holding given bytes, read back from its start, for the tests
// that hand the script's readers a FILE*.
#pragma once

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <process.h>

#include <filesystem>
#endif

// The run time's tmpfile on Windows makes its file in the drive's root, where
// a standard user may not write and two test runs under Wine, each with its
// own process ids, take the same name; so there the file goes in the temp
// folder under this process's id and is gone when closed.
inline std::FILE* ScratchFileOf(const std::string& bytes)
{
#ifdef _WIN32
    static int made = 0;
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
        ("korvel-test-" + std::to_string(_getpid()) + "-" + std::to_string(++made) + ".tmp");
    std::FILE* file = _wfopen(path.c_str(), L"w+bD");
#else
    std::FILE* file = std::tmpfile();
#endif
    if (file == nullptr)
        return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}
