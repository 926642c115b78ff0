#include "KorvaneGUI/shell/app/CommandLine.h"

#include <shellapi.h>

#include <span>
#include <string_view>

#include "WinKit/Handle.h"
#include "WinKit/Text.h"

namespace {

constexpr struct {
    const wchar_t* name;
    int level;
} kLevelSwitches[] = {{L"debug", 1}, {L"debug1", 1}, {L"debug2", 2}, {L"debug3", 3}, {L"debug4", 4}};

constexpr struct {
    const wchar_t* name;
    bool SCommandLineOptions::*flag;
} kFlagSwitches[] = {
    {L"debugBoot", &SCommandLineOptions::debugBoot}, {L"console", &SCommandLineOptions::console},
    {L"appStop", &SCommandLineOptions::appStop},     {L"hostCleanup", &SCommandLineOptions::hostCleanup},
    {L"translate", &SCommandLineOptions::translate},
};

bool IsSwitch(std::wstring_view argument, std::wstring_view name) {
    return (argument.starts_with(L'/') || argument.starts_with(L'-')) && EqualsNoCase(argument.substr(1), name);
}

void ApplySwitch(std::wstring_view argument, SCommandLineOptions& options) {
    for (const auto& [name, level] : kLevelSwitches) {
        if (IsSwitch(argument, name))
            options.debugLevel = level;
    }
    for (const auto& [name, flag] : kFlagSwitches) {
        if (IsSwitch(argument, name))
            options.*flag = true;
    }
}

SCommandLineOptions ParseArguments(std::span<const wchar_t* const> arguments) {
    SCommandLineOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (!IsSwitch(arguments[i], L"chkdsk"))
            ApplySwitch(arguments[i], options);
        else if (++i < arguments.size())
            options.chkdskDrive = ToUpper(arguments[i][0]);
        else
            options.errorCode = ERROR_INVALID_PARAMETER;
    }
    return options;
}

}  // namespace

SCommandLineOptions ParseCommandLine(const wchar_t* commandLine) {
    int count = 0;
    const LocalMemory<wchar_t*> arguments{::CommandLineToArgvW(commandLine, &count)};
    if (!arguments)
        return {.errorCode = ::GetLastError()};
    return ParseArguments({arguments.Get(), static_cast<size_t>(count)});
}
