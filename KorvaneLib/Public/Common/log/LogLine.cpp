#include "KorvaneLib/Public/Common/log/LogLine.h"

#include "WinKit/Format.h"
#include "WinKit/Text.h"

namespace Logger {

std::string FunctionName(std::string_view signature) {
    constexpr std::string_view kUnnamedNamespace = "{anonymous}::";
    std::string name;
    int templateDepth = 0;
    for (const char character : signature) {
        if (character == '<' || character == '>')
            templateDepth += character == '<' ? 1 : -1;
        else if (templateDepth > 0)
            continue;
        else if (character == '(')
            break;
        else if (character == ' ')
            name.clear();  // That was the return type.
        else
            name += character;
    }
    if (const size_t at = name.find(kUnnamedNamespace); at != name.npos)
        name.erase(at, kUnnamedNamespace.size());
    return name;
}

std::string FormatLine(const SYSTEMTIME& time, DWORD threadId, const LogLocation& location, std::wstring_view message) {
    std::wstring line = Format(L"[%04u-%02u-%02u] [%02u:%02u:%02u.%03u] %05x %d %S#%d ", time.wYear, time.wMonth,
                               time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds, threadId,
                               location.level, FunctionName(location.function), location.line);
    for (const wchar_t character : message) {
        if (character == L'\n')
            line += L'\r';
        line += character;
    }
    if (!line.ends_with(L'\n'))
        line += L"\r\n";
    return Narrow(line);
}

}  // namespace Logger
