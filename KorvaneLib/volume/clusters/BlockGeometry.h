#pragma once

#include <algorithm>
#include <cstdint>

#include "KorvaneLib/volume/clusters/ClusterRange.h"

// How a volume's clusters are shared out among the blocks of the drive map. Whatever colours a block or lists its files
// goes by this, so that all mean the same clusters.
class CBlockGeometry {
public:
    // The blocks from first up to, but without, end.
    struct SBlockRange {
        int64_t first = 0;
        int64_t end = 0;
    };

    // No block is empty, so a tiny volume has fewer blocks than wanted.
    CBlockGeometry(int64_t clusters, int64_t wantedBlocks)
        : clusters_(clusters), count_(std::min(wantedBlocks, clusters)) {}

    int64_t Count() const { return count_; }

    int64_t FirstCluster(int64_t block) const { return (block * clusters_ + count_ - 1) / count_; }
    int64_t LastCluster(int64_t block) const { return FirstCluster(block + 1) - 1; }
    SClusterRange ClustersOf(int64_t block) const { return {FirstCluster(block), FirstCluster(block + 1)}; }

    // For a cluster of the volume.
    int64_t BlockOf(int64_t cluster) const { return cluster * count_ / clusters_; }

    // The blocks that any clusters touch; those outside the volume touch none.
    SBlockRange BlocksOf(const SClusterRange& clusters) const {
        const SClusterRange inside = clusters.ClippedTo({0, clusters_});
        if (inside.IsEmpty() || count_ == 0)
            return {};
        return {BlockOf(inside.start), BlockOf(inside.end - 1) + 1};
    }

private:
    int64_t clusters_;
    int64_t count_;
};
