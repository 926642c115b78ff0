#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The volume counts its free clusters itself then, from its bitmap.
constexpr int64_t kFreeBytesUnknown = -1;

struct SVolumeProperties {
    wchar_t letter = 0;  // upper case
    UINT driveType = DRIVE_UNKNOWN;
    std::wstring fileSystem;
    int64_t size = 0;       // bytes
    int64_t freeBytes = 0;  // kFreeBytesUnknown when the file system didn't say
    std::wstring label;

    bool operator==(const SVolumeProperties&) const = default;
};
