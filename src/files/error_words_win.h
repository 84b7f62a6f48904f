// The system's words for an error code, for the messages that tell a user
// why a file could not be read or written.
#pragma once

#include <string>
#include <windows.h>

// The system's text for error, in the user's language, without the line end
// that it closes with; empty when the system has none.
std::wstring ErrorWords(DWORD error);
