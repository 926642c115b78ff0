#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "WinKit/Error.h"
#include "WinKit/Handle.h"

// What follows the program's name on its command line.
inline std::vector<std::wstring> GetArguments() {
    int count = 0;
    const LocalMemory<wchar_t*> arguments{::CommandLineToArgvW(::GetCommandLineW(), &count)};
    ThrowLastErrorIf(!arguments);
    return {arguments.Get() + 1, arguments.Get() + count};
}
