// Test programs that end the process (start-up failures, the quit message)
// are run as children and judged by their exit code.
#pragma once

#include <string>
#include <windows.h>

// Exit codes that no child gives of its own.
inline constexpr DWORD CHILD_NOT_STARTED = 1000;
inline constexpr DWORD CHILD_TIMED_OUT = 1001;

// Runs the program of that file name in the test program's own folder with
// the arguments, and returns its exit code. A child still running after
// timeout ms is ended and gives CHILD_TIMED_OUT.
DWORD RunChildProgram(const std::string& program, const std::string& arguments, DWORD timeout);
