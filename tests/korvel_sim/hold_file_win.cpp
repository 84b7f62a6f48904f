// hold_file PATH SHARE: another program that holds a file open, as an
// editor or a viewer may, with the share mode SHARE (the CreateFile bits: 1
// read, 2 write, 4 delete). Says "held" once it has the file, or "failed N",
// and closes it when its standard input ends.
#include <cstdio>
#include <cwchar>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    const auto share = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    HANDLE file =
        CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("failed %lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    CloseHandle(file);
    return 0;
}
