// Runs a program of the test's own folder as a child process, for rules that
// end the process: its exit code, and what it wrote to its standard output.
#pragma once

#include <string>
#include <windows.h>

struct ChildRun {
    DWORD exitCode; // 1000: it could not start; 1001: it ran out of time
    std::string output;
};

// Starts NAME from the folder of the running test program with the argument
// line and waits up to timeoutMs for it to end. Its output must fit the pipe
// (a few lines), since it is read only once the child has ended.
ChildRun RunChild(const char* name, const std::string& arguments, DWORD timeoutMs = 60000);
