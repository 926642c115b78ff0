#pragma once

#include <string>
#include <string_view>

#include "WinKit/Handle.h"

namespace Logger {

// A new file named after the program, its version and the time: beside the program, else in the current folder, else
// in the temporary one. Empty when none of them takes it.
FileHandle CreateLogFile();

// There is nowhere to report a failure to, so what can't be written is lost.
void WriteAndFlush(const FileHandle& file, std::string_view bytes);

// Has Windows attach the file to the program's error report, where it can.
void RegisterFileForErrorReporting(const std::wstring& fullPath);

}  // namespace Logger
