// ExitCode PROGRAM [ARGUMENT]...: runs the program, then adds its whole exit code to the error output. Linux passes on
// only the low 8 bits.

#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>

int wmain() {
    std::wstring commandLine = ::PathGetArgsW(::GetCommandLineW());
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
        return 1;
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    std::fprintf(stderr, "exit code %lu", code);
    return 0;
}
