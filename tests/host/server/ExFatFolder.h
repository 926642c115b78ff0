#pragma once

#include <optional>

#include "tests/rig/drives/IDrive.h"

namespace Rig {

// A file or folder: its file entry, its stream extension and its names.
struct SExFatSet {
    SEntry entry;
    size_t offset;  // Of its file entry, within the folder.
    size_t size;    // In bytes, of all its entries.
    uint32_t firstCluster;
    bool noFatChain;  // Its clusters follow one another, and the table holds no links for them.
};

struct SExFatFolder {
    std::vector<SExFatSet> sets;
    std::wstring label;
    uint32_t bitmapCluster = 0;  // Only the root holds the allocation bitmap.
    uint64_t bitmapSize = 0;
};

constexpr size_t kExFatEntrySize = 32;
constexpr size_t kStreamFlags = kExFatEntrySize + 1, kStreamFirstCluster = kExFatEntrySize + 20;
constexpr size_t kSetChecksum = 2;
constexpr uint8_t kNoFatChain = 0x02;

// A set that is broken, or whose checksum fails, is passed over, as Windows does not show it. Of a root with two
// bitmaps, one for each table, the bitmap is that of the table asked for.
SExFatFolder ParseExFatFolder(std::span<const uint8_t> bytes, int table = 0);
std::optional<SExFatSet> ParseExFatSet(std::span<const uint8_t> bytes, size_t offset);
// Over the whole set but the checksum itself.
uint16_t SetChecksum(std::span<const uint8_t> set);

}  // namespace Rig
