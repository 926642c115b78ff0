#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "KorvaneLib/volume/clusters/ClusterRange.h"

// Where a scan for room has to stop and look. Between two obstacles there is nothing but free clusters and pieces of
// small files that can be pushed away, so a scan goes from one to the next at once.
class CObstacleMap {
public:
    void Add(const SClusterRange& obstacle) { endByStart_[obstacle.start] = obstacle.end; }
    void Remove(int64_t start) { endByStart_.erase(start); }

    // The nearest cluster of an obstacle, the given one included.
    std::optional<int64_t> AtOrAbove(int64_t lcn) const;
    std::optional<int64_t> AtOrBelow(int64_t lcn) const;

private:
    std::map<int64_t, int64_t> endByStart_;
};
