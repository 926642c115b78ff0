#pragma once

#include <string>

namespace Logger {

class HostLogger;

// The program file's version without its third number, as "2_0_41".
std::wstring GetVersionText();

// The head of every log: what whoever reads it has to know about the program and the computer.
void LogApplicationInfo(HostLogger& logger);
void LogSystemInfo(HostLogger& logger);

}  // namespace Logger
