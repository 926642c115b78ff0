#pragma once

#include <windows.h>

struct SCommandLineOptions {
    int debugLevel = 0;
    wchar_t chkdskDrive = 0;
    DWORD errorCode = ERROR_SUCCESS;
    bool appStop = false;
    bool hostCleanup = false;
    bool console = false;
    bool debugBoot = false;
    bool translate = false;

    bool operator==(const SCommandLineOptions&) const = default;
};

// Switches begin with "/" or "-" and may be in any case; whatever is no switch is ignored.
SCommandLineOptions ParseCommandLine(const wchar_t* commandLine);
