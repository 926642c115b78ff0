#include "KorvaneLib/volume/clusters/DriveMapSummary.h"

#include <algorithm>
#include <mutex>

#include "KorvaneLib/volume/clusters/FragmentedClusterMap.h"
#include "KorvaneLib/volume/clusters/VolumeBitmapProvider.h"
#include "KorvaneLib/volume/files/FileCollection.h"

namespace {

uint8_t Density(int64_t clusters, const SClusterRange& block) {
    // Files that changed during the analysis can overlap, and so add up to more than the block.
    return static_cast<uint8_t>(std::min(clusters, block.Length()) * CDriveMapBlockInfo::kFullDensity / block.Length());
}

}  // namespace

std::vector<int64_t> CountFragmentedClusters(const CBlockGeometry& geometry, const CFragmentedClusterMap& map) {
    std::vector<int64_t> counts(geometry.Count());
    for (size_t block = 0; block < counts.size(); ++block)
        counts[block] = map.CountFragmented(geometry.ClustersOf(block));
    return counts;
}

std::vector<int64_t> CountFragmentedClusters(const CBlockGeometry& geometry, const FileCollection& collection) {
    std::vector<int64_t> counts(geometry.Count());
    const std::lock_guard lock(collection);
    for (const FileCollection::Fragment& fragment : collection.ByOwner()) {
        if (fragment.owner->fragmentCount < 2)
            continue;
        const SClusterRange clusters{fragment.lcn, fragment.EndLcn()};
        const auto [first, end] = geometry.BlocksOf(clusters);
        for (int64_t block = first; block < end; ++block)
            counts[block] += clusters.ClippedTo(geometry.ClustersOf(block)).Length();
    }
    return counts;
}

void SummarizeDriveMapBlocks(std::span<CDriveMapBlockInfo> blocks, const CBlockGeometry& geometry,
                             CVolumeBitmapProvider& bitmap, std::span<const int64_t> fragmentedClusters) {
    for (size_t index = 0; index < blocks.size(); ++index) {
        const SClusterRange clusters = geometry.ClustersOf(index);
        CDriveMapBlockInfo& block = blocks[index];
        block.firstCluster = clusters.start;
        block.lastCluster = clusters.end - 1;
        block.usedDensity = Density(bitmap.CountUsedClusters(clusters), clusters);
        block.fragmentedDensity = Density(fragmentedClusters[index], clusters);
    }
}
