#include "KorvaneLib/analysis/fat/FatTable.h"

#include <utility>

namespace Fat {
namespace {

constexpr uint32_t kFree = 0;
constexpr uint32_t kFat32LinkBits = 0x0FFFFFFF;  // FAT32 keeps the top four bits for itself
constexpr uint32_t kMediaBits = 0xFF;
constexpr uint32_t kExFatBadCluster = 0xFFFFFFF7;

uint32_t BadClusterMark(const SGeometry& geometry) {
    if (geometry.exFat)
        return kExFatBadCluster;
    return geometry.width == 12 ? 0xFF7 : geometry.width == 16 ? 0xFFF7 : 0x0FFFFFF7;
}

}  // namespace

const char* Describe(EChainDamage damage) {
    switch (damage) {
    case EChainDamage::FreeCluster:
        return "its chain runs into a free cluster";
    case EChainDamage::BadCluster:
        return "its chain runs into a bad cluster";
    case EChainDamage::PastTheEnd:
        return "its chain runs past the end of the volume";
    case EChainDamage::TooLong:
        return "its chain is longer than its size, or runs in a circle";
    case EChainDamage::ShownFree:
        return "the allocation bitmap shows clusters of it free";
    case EChainDamage::NotListed:
        return "its folder's entries don't name it";
    case EChainDamage::BrokenChecksum:
        return "the checksum of its entries doesn't hold";
    case EChainDamage::ImpossibleLengths:
        return "its entry holds more valid data than data";
    case EChainDamage::SizeDisagrees:
        return "its entry and the file system disagree on its size";
    case EChainDamage::ShorterThanStream:
        return "its chain ends before its stream's length";
    default:
        return "its chain is sound";
    }
}

CTable::CTable(const SGeometry& geometry, std::vector<uint8_t> bytes)
    : width_(geometry.width),
      linkBits_(geometry.exFat ? ~uint32_t{0} : kFat32LinkBits),
      end_(static_cast<uint32_t>(geometry.clusters + kFirstCluster)),
      bad_(BadClusterMark(geometry)),
      bytes_(std::move(bytes)) {
    Ntfs::Require(static_cast<int64_t>(bytes_.size()) * 8 >= int64_t{end_} * width_, "the table is cut short");
    const uint32_t mediaLink = Link(0);
    Ntfs::Require((mediaLink & kMediaBits) == geometry.media && (mediaLink | kMediaBits) == (bad_ | kMediaBits),
                  "the table's first link doesn't name the medium");
}

uint32_t CTable::Link(uint32_t cluster) const {
    const Ntfs::CByteView table{bytes_};
    switch (width_) {
    case 12: {
        const uint16_t pair = table.U16(cluster + cluster / 2);
        return cluster % 2 ? pair >> 4 : pair & 0xFFF;
    }
    case 16:
        return table.U16(size_t{cluster} * 2);
    default:
        return table.U32(size_t{cluster} * 4) & linkBits_;
    }
}

SChain CTable::Follow(uint32_t first, size_t mostClusters) const {
    SChain chain;
    for (uint32_t cluster = first;;) {
        chain.clusters.push_back(cluster);
        const uint32_t link = Link(cluster);
        if (IsEnd(link))
            return chain;
        if (link == kFree)
            chain.damage = EChainDamage::FreeCluster;
        else if (link == bad_)
            chain.damage = EChainDamage::BadCluster;
        else if (!IsCluster(link))
            chain.damage = EChainDamage::PastTheEnd;
        else if (chain.clusters.size() >= mostClusters)
            chain.damage = EChainDamage::TooLong;
        if (chain.damage != EChainDamage::None)
            return chain;
        cluster = link;
    }
}

bool CTable::IsFree(uint32_t cluster) const {
    return Link(cluster) == kFree;
}

std::vector<uint32_t> CTable::FreeClustersLinkedTo() const {
    std::vector<uint32_t> clusters;
    for (uint32_t cluster = kFirstCluster; cluster < end_; ++cluster) {
        if (const uint32_t link = Link(cluster); IsCluster(link) && IsFree(link))
            clusters.push_back(link);
    }
    return clusters;
}

bool CTable::HasLinkTo(uint32_t cluster) const {
    for (uint32_t other = kFirstCluster; other < end_; ++other) {
        if (Link(other) == cluster)
            return true;
    }
    return false;
}

std::vector<bool> CTable::ClustersLinkedTo() const {
    std::vector<bool> linked(end_);
    for (uint32_t cluster = kFirstCluster; cluster < end_; ++cluster) {
        if (const uint32_t link = Link(cluster); IsCluster(link))
            linked[link] = true;
    }
    return linked;
}

}  // namespace Fat
