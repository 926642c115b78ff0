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

}  // namespace Rig
