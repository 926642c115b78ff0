#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "KorvaneLib/analysis/fat/FatFolder.h"

namespace Fat {

// A file or folder as the entry set in its folder describes it.
struct SEntrySet {
    std::wstring name;
    uint16_t attributes = 0;
    uint8_t streamFlags = 0;
    uint32_t firstCluster = 0;  // 0 for no clusters
    uint64_t validLength = 0;
    uint64_t dataLength = 0;
    bool checksumHolds = false;

    // Such a file's clusters follow each other, and the table holds no links for them.
    bool HasNoChain() const { return (streamFlags & 0x02) != 0; }
};

// A cluster of the volume that an entry of the root names: the allocation bitmap or the up-case table.
struct SSystemEntry {
    uint32_t firstCluster = 0;
    uint64_t length = 0;
};

// The checksum of a set's entries, which skips the first entry's own checksum field.
uint16_t EntrySetChecksum(std::span<const uint8_t> set);

// The entry sets of a folder's bytes up to its end mark, in order. A set that is cut short, or whose entries aren't a
// file's, is passed over entry by entry, as its name can't be read; one whose checksum doesn't hold is kept, and says
// so.
std::vector<SEntrySet> ParseEntrySets(std::span<const uint8_t> folder);

enum class ESystemEntry : uint8_t { AllocationBitmap = 0x81, UpCaseTable = 0x82 };

// The first entry of the kind that the root's bytes hold; of a volume with two tables, the bitmap of the one asked for.
std::optional<SSystemEntry> FindSystemEntry(std::span<const uint8_t> root, ESystemEntry kind,
                                            std::optional<bool> ofSecondTable = std::nullopt);

// The first clusters that the stream entries of a folder's bytes name, whole sets or not, in the order of the entries;
// 0 for a file without clusters.
std::vector<uint32_t> FirstClustersOfEntrySets(std::span<const uint8_t> folder);

// Whether a folder's first cluster begins, past deleted and benign entries and whole sets whose checksum fails, with a
// whole entry set whose checksum holds: Unknown when its end mark comes first, which tells nothing.
EOwnEntry BeginsWithEntrySet(std::span<const uint8_t> firstCluster);

}  // namespace Fat
