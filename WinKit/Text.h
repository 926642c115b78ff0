#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Case is folded by the system's Unicode tables, whatever the C locale is.
std::wstring ToLower(std::wstring_view text);
wchar_t ToUpper(wchar_t character);
bool EqualsNoCase(std::wstring_view left, std::wstring_view right);

std::string Narrow(std::wstring_view text, UINT codePage = CP_ACP);
std::wstring Widen(std::string_view text, UINT codePage = CP_ACP);

// Without the blanks and control characters at either end.
std::wstring Trim(std::wstring_view text);

enum class EEmptyPieces { Keep, Skip };
std::vector<std::wstring> Split(std::wstring_view text, wchar_t separator, EEmptyPieces emptyPieces);

// Fills a message template: "%1" to "%9" stand for the inserts, whatever "!format!" follows them, and "%%" for a
// percent sign. Unlike the system's FormatMessage it is safe with any template, such as a faulty translation.
std::wstring ExpandInserts(std::wstring_view pattern, const std::vector<std::wstring>& inserts);
