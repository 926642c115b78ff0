#include "KorvaneCmd/CommandLine.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "WinKit/Console.h"
#include "WinKit/Text.h"

namespace {

constexpr std::pair<const wchar_t*, int> kDebugSwitches[] = {
    {L"debug", 1}, {L"debug1", 1}, {L"debug2", 2}, {L"debug3", 3}, {L"debug4", 4},
};

constexpr std::pair<const wchar_t*, bool CommandLineOptions::*> kFlagSwitches[] = {
    {L"console", &CommandLineOptions::consoleEcho},    {L"remove_schedules", &CommandLineOptions::removeSchedules},
    {L"ts", &CommandLineOptions::fromTaskSchedule},    {L"S", &CommandLineOptions::recurse},
    {L"Shutdown", &CommandLineOptions::shutdownAfter},
};

constexpr std::pair<const wchar_t*, CommandLineMode> kFreeSpaceSwitches[] = {
    {L"fs", CommandLineMode::FreeSpace},
    {L"fsaf", CommandLineMode::FreeSpaceAllowFragmentation},
};

template <typename Value, size_t Count>
std::optional<Value> FindSwitch(const std::pair<const wchar_t*, Value> (&switches)[Count], std::wstring_view name) {
    for (const auto& [switchName, value] : switches) {
        if (EqualsNoCase(name, switchName))
            return value;
    }
    return std::nullopt;
}

bool IsSwitch(std::wstring_view argument) {
    return argument.starts_with(L'/');
}

bool IsDriveToken(std::wstring_view argument) {
    if (argument.size() != 2 || argument[1] != L':')
        return false;
    const wchar_t letter = ToLower(argument.substr(0, 1)).front();
    return letter >= L'a' && letter <= L'z';
}

// Each step returns false for a bad command line.
class CParser {
public:
    CParser(std::span<const std::wstring> arguments, CommandLineOptions& options)
        : rest_(arguments), options_(options) {}

    bool Parse() {
        while (!rest_.empty()) {
            if (!ReadArgument(TakeArgument()))
                return false;
            if (options_.removeSchedules)
                return true;
        }
        return options_.recurse ? options_.workMode == CommandLineMode::DefragItems
                                : options_.workMode != CommandLineMode::None;
    }

private:
    const std::wstring& TakeArgument() { return std::exchange(rest_, rest_.subspan(1)).front(); }

    bool ReadArgument(const std::wstring& argument) {
        if (IsSwitch(argument))
            return ReadSwitch(argument.substr(1));
        if (IsDriveToken(argument)) {
            options_.drive = ToLower(argument).front();
            return ChooseMode(CommandLineMode::DefragDrive);
        }
        if (options_.workMode != CommandLineMode::DefragItems && !ChooseMode(CommandLineMode::DefragItems))
            return false;
        options_.items.push_back(argument);
        return true;
    }

    bool ReadSwitch(const std::wstring& name) {
        if (EqualsNoCase(name, L"L"))
            return ChooseMode(CommandLineMode::ListDrives);
        if (EqualsNoCase(name, L"Large"))
            return ChooseMethod(EDefragMode::LargeFilesToEnd) && ReadLargeFileType();
        if (EqualsNoCase(name, L"QD"))
            return ChooseMethod(EDefragMode::QuickDefrag);

        if (const auto level = FindSwitch(kDebugSwitches, name))
            options_.debugLevel = *level;
        else if (const auto flag = FindSwitch(kFlagSwitches, name))
            options_.** flag = true;
        else if (const auto mode = FindSwitch(kFreeSpaceSwitches, name))
            options_.workMode = *mode;
        else
            return false;
        return true;
    }

    bool ReadLargeFileType() {
        if (rest_.size() < 2)
            return false;
        const std::wstring& mask = TakeArgument();
        const std::wstring& size = TakeArgument();
        const int64_t megabytes = ::_wtoi64(size.c_str());
        if (mask.empty() || IsSwitch(mask) || IsSwitch(size) || megabytes < 0)
            return false;
        options_.parameters.selectedTypesOnly = true;
        options_.parameters.perTypeSizes = true;
        AddLargeFileType(options_.parameters, mask, megabytes);
        return true;
    }

    bool ChooseMode(CommandLineMode mode) { return std::exchange(options_.workMode, mode) == CommandLineMode::None; }

    bool ChooseMethod(EDefragMode method) {
        const EDefragMode earlier = std::exchange(options_.parameters.mode, method);
        if (earlier == EDefragMode::SinglePass || earlier == method)
            return true;
        Print(L"\nLarge option cannot be used simultaneously with QD option\n\n");
        return false;
    }

    std::span<const std::wstring> rest_;
    CommandLineOptions& options_;
};

}  // namespace

CommandLineOptions ParseCommandLine(std::span<const std::wstring> arguments) {
    CommandLineOptions options;
    if (!CParser{arguments, options}.Parse())
        options.parseResult = E_INVALIDARG;
    return options;
}
