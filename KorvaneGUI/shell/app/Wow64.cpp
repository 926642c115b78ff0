#include "KorvaneGUI/shell/app/Wow64.h"

#include <string>

#include "WinKit/Handle.h"
#include "WinKit/Module.h"

bool IsRunningUnderWow64() {
    const auto isWow64Process =
        FindFunction<BOOL WINAPI(HANDLE, BOOL*)>(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process");
    BOOL answer = FALSE;
    return isWow64Process && isWow64Process(::GetCurrentProcess(), &answer) && answer;
}

bool Start64BitProgram() {
    const std::wstring program = GetModuleDirectory() + L"Korvane64.exe";
    std::wstring commandLine = ::GetCommandLineW();
    STARTUPINFOW startup{};
    ::GetStartupInfoW(&startup);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started))
        return false;
    const KernelHandle process{started.hProcess};
    const KernelHandle thread{started.hThread};
    return true;
}
