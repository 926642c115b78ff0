#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "KorvaneLib/defrag/DefragParameters.h"

enum class CommandLineMode : int32_t {
    None = 0,
    DefragDrive = 2,
    DefragItems = 3,
    ListDrives = 4,
    FreeSpace = 5,
    FreeSpaceAllowFragmentation = 6,
};

struct CommandLineOptions {
    int debugLevel = 0;
    HRESULT parseResult = S_OK;
    CommandLineMode workMode = CommandLineMode::None;
    wchar_t drive = 0;                // lower case
    std::vector<std::wstring> items;  // files and folders, as typed
    bool recurse = false;
    bool shutdownAfter = false;
    SAdditionalDefragParameters parameters;
    bool removeSchedules = false;
    bool fromTaskSchedule = false;
    bool consoleEcho = false;
};

// Takes the arguments after the program's name. A bad command line gives the parseResult E_INVALIDARG; only a conflict
// between switches prints a message of its own.
CommandLineOptions ParseCommandLine(std::span<const std::wstring> arguments);
