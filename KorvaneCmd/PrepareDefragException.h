#pragma once

#include <windows.h>

#include <string>

// What the command line names can't be worked on.
struct PrepareDefragException {
    HRESULT exitCode;
    std::wstring line;  // to be printed as it is
};
