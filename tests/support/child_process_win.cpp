#include "support/child_process_win.h"

ChildRun RunChild(const char* name, const std::string& arguments, DWORD timeoutMs)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string child = path;
    child = child.substr(0, child.find_last_of("\\/") + 1) + name;
    std::string command = "\"" + child + "\" " + arguments;

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return {CHILD_NOT_STARTED, ""};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(
        child.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // Only the child holds the write end now, so the pipe ends with it.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return {CHILD_NOT_STARTED, ""};
    }
    ChildRun run = {CHILD_TIMED_OUT, ""};
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            run.output.append(buffer, got);
    } else {
        TerminateProcess(process.hProcess, CHILD_TIMED_OUT);
        WaitForSingleObject(process.hProcess, timeoutMs);
    }
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}
