#pragma once

#include "tests/rig/drives/IDrive.h"

namespace Rig {

struct SFatEntry {
    SEntry entry;
    size_t offset;  // Of its short entry, within the folder.
    uint32_t firstCluster;
};

struct SFatFolder {
    std::vector<SFatEntry> entries;
    std::wstring label;
};

constexpr size_t kFatEntrySize = 32;
constexpr size_t kFirstClusterHigh = 20, kFirstClusterLow = 26;

SFatFolder ParseFatFolder(std::span<const uint8_t> bytes);
// One short entry; without a long name, it goes by its short one.
SFatEntry ParseFatEntry(std::span<const uint8_t> slot, size_t offset, const std::wstring& longName = {});
// A short entry of a file or folder, still in use.
bool IsFileEntry(std::span<const uint8_t> slot);

}  // namespace Rig
