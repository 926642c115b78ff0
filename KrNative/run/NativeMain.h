#pragma once

#include <string_view>

namespace Native {

// The whole run, from the command line "krboottime \??\C:\...\krboottime.cfg". Returns 1 when the configuration is
// there but cannot be read, else 0.
int NativeMain(std::wstring_view commandLine);

}  // namespace Native
