#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "KorvaneLib/volume/clusters/Bits.h"
#include "KorvaneLib/volume/clusters/ClusterRange.h"

enum class EClusterMark { Fragmented, NotFragmented };

// A bit for each cluster of a volume, set where a fragmented file lies. Only stretches with marks take memory.
// Clusters outside the volume are ignored.
class CFragmentedClusterMap {
public:
    explicit CFragmentedClusterMap(int64_t clusters);

    void Mark(const SClusterRange& range, EClusterMark mark);
    int64_t CountFragmented(const SClusterRange& range) const;

private:
    static constexpr int kPageClusters = 0x8000;
    using Page = std::array<BitmapWord, kPageClusters / kBitsPerWord>;

    template <typename Visitor>
    void ForEachPage(const SClusterRange& range, Visitor visit) const;

    int64_t clusters_;
    std::vector<std::unique_ptr<Page>> pages_;
};
