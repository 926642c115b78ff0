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
constexpr uint64_t kLargestUpCaseBytes = 65536 * 2;  // a character for each of UTF-16's

class CExFatLayout final : public CVolumeLayout {
public:
    CExFatLayout(const CVolume& volume, const SGeometry& geometry, CTable table, std::vector<uint8_t> bitmap,
                 std::vector<uint32_t> systemClusters)
        : CVolumeLayout(volume, geometry),
          table_(std::move(table)),
          bitmap_(std::move(bitmap)),
          systemClusters_(std::move(systemClusters)) {}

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
        if (set->HasNoChain())
            MarkUnchained(chain.clusters);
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
    // had none; the chains that count are those of the other clusters in use.
    std::vector<bool> ClustersLinkedTo() const override {
        std::vector<bool> linked(End());
        for (uint32_t cluster = kFirstCluster; cluster < End(); ++cluster) {
            if (const uint32_t link = table_.Link(cluster); LinkCounts(cluster) && IsCluster(link))
                linked[link] = true;
        }
        return linked;
    }

    std::vector<uint32_t> FreeClustersLinkedTo() const override {
        std::vector<uint32_t> clusters;
        for (uint32_t cluster = kFirstCluster; cluster < End(); ++cluster) {
            if (const uint32_t link = table_.Link(cluster); LinkCounts(cluster) && IsCluster(link) && IsFree(link))
                clusters.push_back(link);
        }
        return clusters;
    }

    // Which files have no chain is known only of those that the walk has come to.
    bool HasLinksOfUnseenMeaning() const override { return true; }

    std::vector<uint32_t> FirstClustersOfEntries(std::span<const uint8_t> folder) const override {
        return FirstClustersOfEntrySets(folder);
    }

    // An exFAT folder names neither itself nor its parent, so its first cluster is in place when it begins as a
    // folder's entries do.
    EOwnEntry FindOwnEntry(std::span<const uint8_t> firstCluster, uint32_t) const override {
        return BeginsWithEntrySet(firstCluster);
    }

    int64_t MostFolderBytes() const override { return kLargestFolderBytes; }
    std::vector<uint32_t> SystemClusters() const override { return systemClusters_; }

private:
    uint32_t End() const { return static_cast<uint32_t>(geometry_.clusters + kFirstCluster); }

    bool LinkCounts(uint32_t cluster) const { return !IsFree(cluster) && !unchained_[cluster]; }

    void MarkUnchained(const std::vector<uint32_t>& clusters) {
        for (const uint32_t cluster : clusters)
            unchained_[cluster] = true;
    }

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
    std::vector<uint32_t> systemClusters_;
    std::vector<bool> unchained_ = std::vector<bool>(End());  // by cluster number: those of files without a chain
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

// What the root names of the volume's own structures, in clusters that are always chained.
SChain SystemChain(const CTable& table, const SGeometry& geometry, std::span<const uint8_t> rootStart,
                   ESystemEntry kind, uint64_t mostBytes) {
    const bool isBitmap = kind == ESystemEntry::AllocationBitmap;
    // With one table, the bitmap's own flag has nothing to choose between.
    const std::optional<bool> ofSecondTable =
        geometry.tables == 2 ? std::optional{geometry.secondTableActive} : std::nullopt;
    const std::optional<SSystemEntry> entry = FindSystemEntry(rootStart, kind, ofSecondTable);
    Require(entry.has_value(),
            isBitmap ? "the root folder names no allocation bitmap" : "the root folder names no up-case table");
    Require(table.IsCluster(entry->firstCluster) && entry->length > 0 && entry->length <= mostBytes,
            isBitmap ? "the allocation bitmap's place doesn't suit the clusters"
                     : "the up-case table's place is impossible");
    const int64_t clusters = ClustersFor(geometry, static_cast<int64_t>(entry->length));
    SChain chain = table.Follow(entry->firstCluster, static_cast<size_t>(clusters));
    Require(chain.damage == EChainDamage::None && std::ssize(chain.clusters) == clusters,
            isBitmap ? "the allocation bitmap's chain is damaged" : "the up-case table's chain is damaged");
    return chain;
}

// The bitmap holds a bit for every cluster, and shows its own clusters and the up-case table's in use.
std::vector<uint8_t> ReadBitmap(const CVolume& volume, const SGeometry& geometry, const SChain& chain,
                                const std::vector<uint32_t>& systemClusters) {
    const auto needed = static_cast<size_t>((geometry.clusters + 7) / 8);
    std::vector<uint8_t> bitmap = ReadChain(volume, geometry, chain.clusters);
    Require(bitmap.size() >= needed, "the allocation bitmap is too short for the clusters");
    bitmap.resize(needed);
    for (const uint32_t cluster : systemClusters) {
        const uint32_t bit = cluster - kFirstCluster;
        Require(bitmap[bit / 8] >> bit % 8 & 1, "the allocation bitmap shows the volume's own clusters free");
    }
    return bitmap;
}

}  // namespace

std::unique_ptr<CVolumeLayout> ReadExFatLayout(const CVolume& volume, const SGeometry& geometry) {
    LOG(1, L"Volume %c: is exFAT with %I64d clusters of %d bytes.", volume.GetLetter(), geometry.clusters,
        geometry.clusterSize);
    CTable table(geometry, ReadTable(volume, geometry));
    // Formatters put both entries in the root's first cluster.
    const std::vector<uint8_t> rootStart = ReadChain(volume, geometry, table.Follow(geometry.rootCluster, 1).clusters);
    const auto bitmapBytes = static_cast<uint64_t>((geometry.clusters + 7) / 8);
    const SChain bitmapChain =
        SystemChain(table, geometry, rootStart, ESystemEntry::AllocationBitmap, bitmapBytes + geometry.clusterSize);
    Require(ClustersFor(geometry, static_cast<int64_t>(bitmapBytes)) <= std::ssize(bitmapChain.clusters),
            "the allocation bitmap's place doesn't suit the clusters");
    std::vector<uint32_t> systemClusters = bitmapChain.clusters;
    const SChain upCaseChain = SystemChain(table, geometry, rootStart, ESystemEntry::UpCaseTable, kLargestUpCaseBytes);
    systemClusters.insert(systemClusters.end(), upCaseChain.clusters.begin(), upCaseChain.clusters.end());
    std::vector<uint8_t> bitmap = ReadBitmap(volume, geometry, bitmapChain, systemClusters);
    return std::make_unique<CExFatLayout>(volume, geometry, std::move(table), std::move(bitmap),
                                          std::move(systemClusters));
}

}  // namespace Fat
