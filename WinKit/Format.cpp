#include "WinKit/Format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

// The underscored functions are the system's own; MinGW replaces the standard ones with others in which %s is narrow.
std::wstring FormatDetail::Print(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = ::_vscwprintf(format, arguments);
    va_end(arguments);

    std::wstring text(std::max(length, 0), L'\0');
    va_start(arguments, format);
    ::_vsnwprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    return text;
}
