#include "support/child_process_win.h"

DWORD RunChildProgram(const std::string& program, const std::string& arguments, DWORD timeout)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string child = path;
    child = child.substr(0, child.find_last_of("\\/") + 1) + program;
    std::string command = "\"" + child + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(
            child.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return CHILD_NOT_STARTED;
    DWORD code = CHILD_TIMED_OUT;
    if (WaitForSingleObject(process.hProcess, timeout) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else {
        TerminateProcess(process.hProcess, CHILD_TIMED_OUT);
        WaitForSingleObject(process.hProcess, timeout);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}
