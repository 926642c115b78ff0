#include "KorvaneLib/analysis/fat/FatLayout.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/analysis/fat/VolumeReads.h"
#include "KorvaneLib/volume/Volume.h"

namespace Fat {
namespace {

constexpr int64_t kLargestFolderBytes = 65536 * 32;  // a FAT folder holds at most 65,536 entries

class CFatLayout final : public CVolumeLayout {
public:
    CFatLayout(const CVolume& volume, const SGeometry& geometry, std::vector<uint8_t> table)
        : CVolumeLayout(volume, geometry), table_(geometry, std::move(table)) {}

    SChain ClustersOf(const SWalkedFile& file, size_t mostClusters) override {
        return table_.Follow(file.firstCluster, mostClusters);
    }
    bool IsFree(uint32_t cluster) const override { return table_.IsFree(cluster); }
    std::vector<bool> ClustersLinkedTo() const override { return table_.ClustersLinkedTo(); }
    std::vector<uint32_t> FreeClustersLinkedTo() const override { return table_.FreeClustersLinkedTo(); }
    std::vector<uint32_t> FirstClustersOfEntries(std::span<const uint8_t> folder) const override {
        return Fat::FirstClustersOfEntries(folder, geometry_.width);
    }
    EOwnEntry FindOwnEntry(std::span<const uint8_t> firstCluster, uint32_t cluster) const override {
        return Fat::FindOwnEntry(firstCluster, cluster, geometry_.width);
    }
    int64_t MostFolderBytes() const override { return kLargestFolderBytes; }

private:
    CTable table_;
};

}  // namespace

std::unique_ptr<CVolumeLayout> ReadFatLayout(const CVolume& volume, const SGeometry& geometry) {
    LOG(1, L"Volume %c: is FAT%d with %I64d clusters of %d bytes.", volume.GetLetter(), geometry.width,
        geometry.clusters, geometry.clusterSize);
    return std::make_unique<CFatLayout>(volume, geometry, ReadTable(volume, geometry));
}

std::vector<uint8_t> ReadTable(const CVolume& volume, const SGeometry& geometry) {
    // Whole sectors, and a byte more than the links need, since a FAT12 link can straddle two.
    const int64_t needed = ((geometry.clusters + kFirstCluster) * geometry.width + 7) / 8 + 1;
    const int64_t sectors = (needed + geometry.sectorSize - 1) / geometry.sectorSize;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(sectors * geometry.sectorSize, geometry.tableBytes)));
    ReadVolumeBytes(volume.GetHandle(), geometry.tableOffset, bytes);
    return bytes;
}

}  // namespace Fat
