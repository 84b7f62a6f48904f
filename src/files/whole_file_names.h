// The names that the whole-file replace works with, free of the platform:
// paths as the system's wide calls take them whatever their length, the
// temporary file's name beside its target, and paths as a message shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The longest name of one folder or file that the file systems take.
inline constexpr size_t NAME_MAX_CHARS = 255;

// Where the last component of path starts: after its last separator ("\" or
// "/") or a drive's colon; 0 when it has none.
size_t NameStart(const std::wstring& path);

// The name of the temporary file beside the file named target: prefix, n as
// four hexadecimal digits, then target's own extension, so that a file kept
// after a failed replace opens as what it holds.
std::wstring TemporaryName(const std::wstring& target, const std::wstring& prefix, uint32_t n);

// A full path in the form that lifts the system's limit of 260 characters:
// "\\?\C:\..." for a drive, "\\?\UNC\server\share\..." for a share. A path
// already in that form, or a device's, stays as it is.
std::wstring ExtendedPath(const std::wstring& full);
// The other way, for messages: the path as a user writes it.
std::wstring PlainPath(const std::wstring& path);

// Whether one of path's components is longer than NAME_MAX_CHARS.
bool HasOverlongName(const std::wstring& path);

// path when it has at most max characters; else its start and its end joined
// by an ellipsis, max characters in all, the end (which holds the file's
// name) the longer part. A UTF-16 surrogate pair is never split.
std::wstring MiddleShortened(const std::wstring& path, size_t max);
