#pragma once

#include <cstdint>
#include <optional>

#include "KrNative/defrag/VolumeExecutionContext.h"

namespace Native {

// One look at a volume's free space as it is now, a word of the bitmap at a time. It gives up, between two windows,
// when the run is cancelled.
class CFreeSpaceSearch {
public:
    explicit CFreeSpaceSearch(SVolumeExecutionContext& context);

    // Where the first so many free clusters in a row begin.
    std::optional<int64_t> FirstFit(int64_t clusters, const SClusterRange& within);
    // The first among equals; empty on a full volume.
    SClusterRange Largest();

private:
    int64_t EndOfFreeRun(int64_t cluster);
    bool MayRead(int64_t cluster);

    SVolumeExecutionContext& context_;
    int64_t admittedUpTo_ = 0;
};

}  // namespace Native
