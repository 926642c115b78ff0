#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct SVolumeProperties {
    wchar_t letter = 0;  // upper case
    UINT driveType = DRIVE_UNKNOWN;
    std::wstring fileSystem;
    int64_t size = 0;  // bytes
    int64_t freeBytes = 0;
    std::wstring label;

    bool operator==(const SVolumeProperties&) const = default;
};
