#pragma once

#include <windows.h>

#include <string>

namespace Logger {

// The loaded modules, then the calling thread's frames from the context upwards: each with its module and offset, and
// with function, file and line where they are known. What goes wrong on the way is one more line.
std::wstring DescribeStack(CONTEXT context);

}  // namespace Logger
