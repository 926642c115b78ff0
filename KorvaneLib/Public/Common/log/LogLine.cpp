#include "KorvaneLib/Public/Common/log/LogLine.h"

#include <algorithm>
#include <map>

#include "WinKit/Format.h"
#include "WinKit/Text.h"

namespace Logger {

namespace {

constexpr std::string_view kUnnamedNamespace = "{anonymous}::";

void EraseUnnamedNamespaces(std::string& name) {
    for (size_t at; (at = name.find(kUnnamedNamespace)) != name.npos;)
        name.erase(at, kUnnamedNamespace.size());
}

bool IsLetter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') || character == '_';
}

bool IsIdentifierCharacter(char character) {
    return IsLetter(character) || (character >= '0' && character <= '9');
}

// Template arguments are written as the readers of the log know them: "CForm<class CListView>".
std::string SpellArgument(std::string argument) {
    constexpr std::string_view kFundamental[] = {"bool",  "char",   "wchar_t", "short",  "int",     "long",
                                                 "float", "double", "void",    "signed", "unsigned"};
    EraseUnnamedNamespaces(argument);
    const bool isType = !argument.empty() && IsLetter(argument[0]);
    for (const std::string_view fundamental : kFundamental) {
        if (argument.starts_with(fundamental) && !IsIdentifierCharacter(argument[fundamental.size()]))
            return argument;
    }
    return isType ? "class " + argument : argument;
}

// The "T = X; U = Y" of a signature's "[with ...]".
std::map<std::string, std::string> TemplateBindings(std::string_view signature) {
    std::map<std::string, std::string> bindings;
    const size_t with = signature.rfind(" [with ");
    if (with == signature.npos || !signature.ends_with(']'))
        return bindings;
    std::string_view rest = signature.substr(with + 7, signature.size() - with - 8);
    while (!rest.empty()) {
        const size_t equals = rest.find(" = ");
        if (equals == rest.npos)
            break;
        int depth = 0;
        size_t end = equals + 3;
        for (; end < rest.size() && !(depth == 0 && rest[end] == ';'); ++end)
            depth += rest[end] == '<' ? 1 : rest[end] == '>' ? -1 : 0;
        // A value parameter comes with its type, as in "int N = 2".
        std::string_view parameter = rest.substr(0, equals);
        parameter.remove_prefix(parameter.rfind(' ') == parameter.npos ? 0 : parameter.rfind(' ') + 1);
        bindings[std::string{parameter}] = SpellArgument(std::string{rest.substr(equals + 3, end - equals - 3)});
        rest.remove_prefix(std::min(end + 2, rest.size()));
    }
    return bindings;
}

std::string BindTemplateParameters(const std::string& name, const std::map<std::string, std::string>& bindings) {
    std::string bound;
    int depth = 0;
    for (size_t at = 0; at < name.size();) {
        if (depth > 0 && IsIdentifierCharacter(name[at])) {
            size_t end = at;
            while (end < name.size() && IsIdentifierCharacter(name[end]))
                ++end;
            const std::string word = name.substr(at, end - at);
            const auto binding = bindings.find(word);
            bound += binding == bindings.end() ? word : binding->second;
            at = end;
            continue;
        }
        depth += name[at] == '<' ? 1 : name[at] == '>' ? -1 : 0;
        bound += name[at++];
    }
    return bound;
}

}  // namespace

std::string FunctionName(std::string_view signature) {
    std::string name;
    if (signature.find('(') == signature.npos) {
        // A name the caller chose is the log's name as it stands.
        name = signature;
        EraseUnnamedNamespaces(name);
        return name;
    }
    int templateDepth = 0;
    for (const char character : signature) {
        if (character == '<' || character == '>')
            templateDepth += character == '<' ? 1 : -1;
        else if (templateDepth > 0)
            ;
        else if (character == '(')
            break;
        else if (character == ' ') {
            name.clear();  // That was the return type.
            continue;
        }
        name += character;
    }
    EraseUnnamedNamespaces(name);
    return BindTemplateParameters(name, TemplateBindings(signature));
}

namespace {

// A path can be 32,767 characters long, and a deep tree logs one for each of its files: a longer line keeps its start
// and its end, which say what it is about.
constexpr size_t kLongestLine = 1024;
constexpr std::wstring_view kLeftOut = L" ... ";

void AppendShortened(std::wstring& line, std::wstring_view text) {
    if (text.size() <= kLongestLine) {
        line += text;
        return;
    }
    const size_t start = (kLongestLine - kLeftOut.size()) / 2, end = kLongestLine - kLeftOut.size() - start;
    line.append(text.substr(0, start)).append(kLeftOut).append(text.substr(text.size() - end));
}

}  // namespace

std::string FormatLine(const SYSTEMTIME& time, DWORD threadId, const LogLocation& location, std::wstring_view message) {
    std::wstring line = Format(L"[%04u-%02u-%02u] [%02u:%02u:%02u.%03u] %05x %d %S#%d ", time.wYear, time.wMonth,
                               time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds, threadId,
                               location.level, FunctionName(location.function), location.line);
    for (std::wstring_view rest = message; !rest.empty();) {
        const size_t end = std::min(rest.find(L'\n'), rest.size());
        AppendShortened(line, rest.substr(0, end));
        if (end < rest.size())
            line += L"\r\n";
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (!line.ends_with(L'\n'))
        line += L"\r\n";
    return Narrow(line);
}

}  // namespace Logger
