#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// What lies at a path, without following a link. All of these throw SFailure.
struct SEntry {
    std::wstring path;
    DWORD attributes = 0;
    uint64_t size = 0;
    bool isLink = false;

    static SEntry At(const std::wstring& path);

    bool IsFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
};

// The paths of what a folder holds.
std::vector<std::wstring> ListFolder(const std::wstring& path);

// Refuses data whose new bytes the file system would put elsewhere, leaving the old ones on the disk.
void RequireStoredInPlace(DWORD attributes);
