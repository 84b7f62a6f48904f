// korvel-sim's text: UTF-8 inside, as its platform-free option parser takes
// it, UTF-16 at the system's calls, and its lines written so that a console
// and a pipe both show every name right.
#pragma once

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

// The program's arguments from the wide command line, each in UTF-8: names in
// any script, which the narrow arguments would have turned into question
// marks outside the ANSI code page.
std::vector<std::string> CommandLineArguments();

std::wstring Widened(const std::string& text);
std::string Narrowed(const std::wstring& text);

// The system's words for an error code, in the user's language, without the
// closing full stop, in UTF-8; the code where the system has no words.
std::string ErrorText(DWORD error);

// Writes text to stream: to a console as its characters (WriteConsoleW),
// whatever the console's code page; to a pipe or a file as UTF-8 bytes.
// False when it could not be written.
bool WriteText(std::FILE* stream, const std::string& text);
