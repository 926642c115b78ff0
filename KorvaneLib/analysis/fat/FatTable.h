#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "KorvaneLib/analysis/fat/FatBootSector.h"

namespace Fat {

// Why a chain can't be trusted; None for a sound one. The last ones are those of an exFAT file's entry set, which says
// where its clusters are.
enum class EChainDamage {
    None,
    FreeCluster,
    BadCluster,
    PastTheEnd,
    TooLong,
    ShownFree,
    NotListed,
    BrokenChecksum,
    ImpossibleLengths,
    SizeDisagrees,
    ShorterThanStream,
};

const char* Describe(EChainDamage damage);

struct SChain {
    std::vector<uint32_t> clusters;
    EChainDamage damage = EChainDamage::None;
};

// The links of a FAT as they lie on the disk.
class CTable {
public:
    // The bytes hold at least the links of every cluster; throws Ntfs::CDamageException for a table whose first link
    // doesn't name the volume's medium, as when it was wiped.
    CTable(const SGeometry& geometry, std::vector<uint8_t> bytes);

    uint32_t Link(uint32_t cluster) const;
    bool IsCluster(uint32_t number) const { return number >= kFirstCluster && number < end_; }

    // Follows the links from the first cluster up to the end of the chain, or to the first link that can't be. A chain
    // in a circle is longer than any limit.
    SChain Follow(uint32_t first, size_t mostClusters) const;

    // Whether any cluster links to this one, which makes it the middle of a chain.
    bool HasLinkTo(uint32_t cluster) const;
    // The same for every cluster at once, by cluster number.
    std::vector<bool> ClustersLinkedTo() const;

    bool IsFree(uint32_t cluster) const;

    // The clusters that the table marks free although a chain links to them.
    std::vector<uint32_t> FreeClustersLinkedTo() const;

private:
    bool IsEnd(uint32_t link) const { return link > bad_; }

    int width_;
    uint32_t linkBits_;
    uint32_t end_;  // past the last cluster
    uint32_t bad_;
    std::vector<uint8_t> bytes_;
};

}  // namespace Fat
