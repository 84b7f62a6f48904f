// Runs a program of the test's own folder as a child process, for rules that
// end the process (start-up failures, the quit message, the frame loop): its
// exit code, and what it wrote to its standard output.
#pragma once

#include <string>
#include <windows.h>

// Exit codes that no child gives of its own.
inline constexpr DWORD CHILD_NOT_STARTED = 1000;
inline constexpr DWORD CHILD_TIMED_OUT = 1001;

struct ChildRun {
    DWORD exitCode;
    std::string output;
};

// Starts NAME from the folder of the running test program with the argument
// line and waits up to timeoutMs for it to end; one still running then is
// ended and gives CHILD_TIMED_OUT. Its output must fit the pipe (a few
// lines), since it is read only once the child has ended.
ChildRun RunChild(const char* name, const std::string& arguments, DWORD timeoutMs = 60000);
