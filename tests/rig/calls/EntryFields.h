#pragma once

#include <windows.h>

#include <bit>

#include "tests/rig/drives/IDrive.h"

namespace Rig {

// Fills the fields that Win32's three descriptions of a file have in common.
void CopyEntryFields(const SEntry& entry, auto& data) {
    data.dwFileAttributes = entry.attributes ? entry.attributes : FILE_ATTRIBUTE_NORMAL;
    data.ftCreationTime = std::bit_cast<FILETIME>(entry.created);
    data.ftLastAccessTime = std::bit_cast<FILETIME>(entry.accessed);
    data.ftLastWriteTime = std::bit_cast<FILETIME>(entry.written);
    data.nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(entry.size);
}

}  // namespace Rig
