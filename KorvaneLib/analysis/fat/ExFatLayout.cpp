#include "KorvaneLib/analysis/fat/ExFatLayout.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/analysis/fat/ExFatEntries.h"
#include "KorvaneLib/analysis/fat/FatLayout.h"
#include "KorvaneLib/analysis/fat/VolumeReads.h"
#include "KorvaneLib/volume/Volume.h"

namespace Fat {
namespace {

using Ntfs::Require;

constexpr int64_t kLargestFolderBytes = 256 * 1024 * 1024;

class CExFatLayout final : public CVolumeLayout {
public:
    CExFatLayout(const CVolume& volume, const SGeometry& geometry, CTable table, std::vector<uint8_t> bitmap)
        : CVolumeLayout(volume, geometry), table_(std::move(table)), bitmap_(std::move(bitmap)) {}

    // The root has no entry of its own, and always a chain.
    SChain ClustersOf(const SWalkedFile& file, size_t mostClusters) override {
        if (file.isRoot)
            return MarkShownFree(table_.Follow(file.firstCluster, mostClusters));
        const SEntrySet* set = FindSet(file);
        if (!set)
            return {.damage = EChainDamage::NotListed};
        if (const EChainDamage damage = CheckSet(*set, file); damage != EChainDamage::None)
            return {.damage = damage};
        if (set->firstCluster == 0)
            return {};
        if (!IsCluster(set->firstCluster))
            return {.damage = EChainDamage::PastTheEnd};
        const int64_t streamClusters =
            ClustersFor(geometry_, static_cast<int64_t>(std::min<uint64_t>(set->dataLength, INT64_MAX / 2)));
        SChain chain = set->HasNoChain() ? Contiguous(set->firstCluster, streamClusters, mostClusters)
                                         : table_.Follow(set->firstCluster, mostClusters);
        if (chain.damage == EChainDamage::None && std::ssize(chain.clusters) < streamClusters)
            chain.damage = EChainDamage::ShorterThanStream;
        if (chain.damage == EChainDamage::None && std::ssize(chain.clusters) > streamClusters)
            chain.damage = EChainDamage::TooLong;
        return MarkShownFree(std::move(chain));
    }

    bool IsFree(uint32_t cluster) const override {
        const uint32_t bit = cluster - kFirstCluster;
        return !(bitmap_[bit / 8] >> bit % 8 & 1);
    }

    // Links of free clusters are left over from files that are gone, and those of a file without a chain from before it
    // had none; the chains that count are those of clusters in use.
    std::vector<bool> ClustersLinkedTo() const override {
        std::vector<bool> linked(End());
        for (uint32_t cluster = kFirstCluster; cluster < End(); ++cluster) {
            if (const uint32_t link = table_.Link(cluster); !IsFree(cluster) && IsCluster(link))
                linked[link] = true;
        }
        return linked;
    }

    std::vector<uint32_t> FreeClustersLinkedTo() const override {
        std::vector<uint32_t> clusters;
        for (uint32_t cluster = kFirstCluster; cluster < End(); ++cluster) {
            if (const uint32_t link = table_.Link(cluster); !IsFree(cluster) && IsCluster(link) && IsFree(link))
                clusters.push_back(link);
        }
        return clusters;
    }

    std::vector<uint32_t> FirstClustersOfEntries(std::span<const uint8_t> folder) const override {
        return FirstClustersOfEntrySets(folder);
    }

    // An exFAT folder names neither itself nor its parent, so its first cluster is in place when it begins as a
    // folder's entries do.
    EOwnEntry FindOwnEntry(std::span<const uint8_t> firstCluster, uint32_t) const override {
        return BeginsWithEntrySet(firstCluster);
    }

    int64_t MostFolderBytes() const override { return kLargestFolderBytes; }

private:
    uint32_t End() const { return static_cast<uint32_t>(geometry_.clusters + kFirstCluster); }

    // The walk lists a folder's entries one after the other, so only the last folder's sets are kept.
    const SEntrySet* FindSet(const SWalkedFile& file) {
        if (!file.folderExtents)
            return nullptr;
        if (!setsFolder_ || *setsFolder_ != file.folderSerial) {
            sets_ = ParseEntrySets(ReadFolderBytes(*file.folderExtents, kLargestFolderBytes));
            byName_.clear();
            for (size_t i = 0; i < sets_.size(); ++i)
                byName_.emplace(sets_[i].name, i);
            setsFolder_ = file.folderSerial;
        }
        const auto found = byName_.find(std::wstring(file.name));
        return found == byName_.end() ? nullptr : &sets_[found->second];
    }

    static EChainDamage CheckSet(const SEntrySet& set, const SWalkedFile& file) {
        if (!set.checksumHolds)
            return EChainDamage::BrokenChecksum;
        if (set.validLength > set.dataLength)
            return EChainDamage::ImpossibleLengths;
        if (!file.isDirectory && set.dataLength != static_cast<uint64_t>(file.size))
            return EChainDamage::SizeDisagrees;
        return EChainDamage::None;
    }

    SChain Contiguous(uint32_t first, int64_t clusters, size_t mostClusters) const {
        SChain chain;
        for (int64_t cluster = first; cluster < first + clusters; ++cluster) {
            if (chain.clusters.size() >= mostClusters) {
                chain.damage = EChainDamage::TooLong;
                break;
            }
            if (cluster >= End()) {
                chain.damage = EChainDamage::PastTheEnd;
                break;
            }
            chain.clusters.push_back(static_cast<uint32_t>(cluster));
        }
        return chain;
    }

    SChain MarkShownFree(SChain chain) const {
        const bool shownFree = std::ranges::any_of(chain.clusters, [this](uint32_t c) { return IsFree(c); });
        if (chain.damage == EChainDamage::None && shownFree)
            chain.damage = EChainDamage::ShownFree;
        return chain;
    }

    CTable table_;
    std::vector<uint8_t> bitmap_;  // bit n for cluster n + 2
    std::optional<uint32_t> setsFolder_;
    std::vector<SEntrySet> sets_;
    std::unordered_map<std::wstring, size_t> byName_;  // the first set of each name
};

std::vector<uint8_t> ReadChain(const CVolume& volume, const SGeometry& geometry, const std::vector<uint32_t>& chain) {
    std::vector<uint8_t> bytes;
    bytes.reserve(chain.size() * geometry.clusterSize);
    for (size_t start = 0, end = 0; start < chain.size(); start = end) {
        for (end = start + 1; end < chain.size() && chain[end] == chain[end - 1] + 1;)
            ++end;
        bytes.resize(bytes.size() + (end - start) * geometry.clusterSize);
        ReadVolumeBytes(volume.GetHandle(),
                        geometry.dataOffset + (chain[start] - int64_t{kFirstCluster}) * geometry.clusterSize,
                        std::span(bytes).last((end - start) * geometry.clusterSize));
    }
    return bytes;
}

// The bitmap is found in the root's first cluster, where formatters put it, and holds a bit for every cluster.
std::vector<uint8_t> ReadBitmap(const CVolume& volume, const SGeometry& geometry, const CTable& table) {
    const SChain rootStart = table.Follow(geometry.rootCluster, 1);
    const std::optional<SSystemEntry> entry = FindAllocationBitmap(ReadChain(volume, geometry, rootStart.clusters));
    Require(entry.has_value(), "the root folder names no allocation bitmap");
    const uint64_t needed = static_cast<uint64_t>((geometry.clusters + 7) / 8);
    Require(table.IsCluster(entry->firstCluster), "the allocation bitmap lies outside the data");
    Require(entry->length >= needed && entry->length <= needed + geometry.clusterSize,
            "the allocation bitmap's length doesn't suit the clusters");
    const int64_t clusters = ClustersFor(geometry, static_cast<int64_t>(entry->length));
    const SChain chain = table.Follow(entry->firstCluster, static_cast<size_t>(clusters));
    Require(chain.damage == EChainDamage::None && std::ssize(chain.clusters) == clusters,
            "the allocation bitmap's chain is damaged");
    std::vector<uint8_t> bitmap = ReadChain(volume, geometry, chain.clusters);
    bitmap.resize(static_cast<size_t>(needed));
    for (const uint32_t cluster : chain.clusters) {
        const uint32_t bit = cluster - kFirstCluster;
        Require(bitmap[bit / 8] >> bit % 8 & 1, "the allocation bitmap shows its own clusters free");
    }
    return bitmap;
}

}  // namespace

std::unique_ptr<CVolumeLayout> ReadExFatLayout(const CVolume& volume, const SGeometry& geometry) {
    LOG(1, L"Volume %c: is exFAT with %I64d clusters of %d bytes.", volume.GetLetter(), geometry.clusters,
        geometry.clusterSize);
    CTable table(geometry, ReadTable(volume, geometry));
    std::vector<uint8_t> bitmap = ReadBitmap(volume, geometry, table);
    return std::make_unique<CExFatLayout>(volume, geometry, std::move(table), std::move(bitmap));
}

}  // namespace Fat
