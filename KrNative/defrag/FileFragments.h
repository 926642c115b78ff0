#pragma once

#include <cstdint>
#include <vector>

#include "KrNative/defrag/Volume.h"

namespace Native {

// Clusters of a file that touch on the volume.
struct SFragmentRun {
    int64_t start;
    int64_t clusters;
    // With the holes in it and after it; for the first fragment, also with those before it.
    int64_t span;

    int64_t End() const { return start + clusters; }
};

struct SFileFragmentsInfo {
    // Holes included, so it is the sum of the spans.
    int64_t totalClusters = 0;
    std::vector<SFragmentRun> fragments;

    bool IsFragmented() const { return fragments.size() > 1; }
};

NTSTATUS GetFileFragments(const CVolume& volume, const CFile& file, SFileFragmentsInfo& info);

// Where the file's data before virtual cluster `endVcn` ends on the volume. When there is nothing but holes from
// `firstVcn` on, the cluster is left as it is.
NTSTATUS GetEndOfData(const CFile& file, int64_t firstVcn, int64_t endVcn, int64_t& cluster);

}  // namespace Native
