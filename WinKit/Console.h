#pragma once

#include <cstdio>

#include "WinKit/Format.h"
#include "WinKit/Text.h"

// Writes to standard output in the ANSI code page, and at once: a reader at the other end of a pipe sees it now, and
// it isn't lost when the process is terminated.
template <typename... Args>
void Print(const wchar_t* format, const Args&... args) {
    std::fputs(Narrow(Format(format, args...)).c_str(), stdout);
    std::fflush(stdout);
}
