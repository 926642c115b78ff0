#pragma once

#include <string>

#include "WinKit/Handle.h"

// The full path of the running program; empty when the system has none.
std::wstring GetModuleFilePath();

// The program's folder, with its closing backslash.
std::wstring GetModuleDirectory();

// Loads from the system folder alone, so that a file planted beside the program can't stand in.
LibraryHandle LoadSystemLibrary(const wchar_t* fileName);

// An entry of a module's string table; empty when there is none.
std::wstring LoadStringResource(HMODULE module, UINT id);
