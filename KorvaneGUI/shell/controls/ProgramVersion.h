#pragma once

#include <windows.h>

#include <string>

// Version 2.1.3.45 reads "2.01.045".
std::wstring FormatVersion(const VS_FIXEDFILEINFO& version);

std::wstring GetProgramVersionText();
