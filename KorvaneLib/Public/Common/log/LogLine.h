#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "KorvaneLib/Public/Common/Log.h"

namespace Logger {

// "Class::Method" out of a compiler's signature. A lambda goes by the function around it; a plain name stays as it is.
std::string FunctionName(std::string_view signature);

// A message as the log file holds it: in the ANSI code page, with time, thread and place, and ending in a line break.
// Each of its lines holds at most 1,024 characters.
std::string FormatLine(const SYSTEMTIME& time, DWORD threadId, const LogLocation& location, std::wstring_view message);

}  // namespace Logger
