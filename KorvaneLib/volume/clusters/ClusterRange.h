#pragma once

#include <algorithm>
#include <cstdint>

// The clusters from start up to, but without, end.
struct SClusterRange {
    int64_t start = 0;
    int64_t end = 0;

    int64_t Length() const { return end - start; }
    bool IsEmpty() const { return end <= start; }
    bool Contains(int64_t lcn) const { return lcn >= start && lcn < end; }

    // The part that lies within the bounds; its length is never negative.
    SClusterRange ClippedTo(const SClusterRange& bounds) const {
        const int64_t first = std::clamp(start, bounds.start, bounds.end);
        return {first, std::clamp(end, first, bounds.end)};
    }

    bool operator==(const SClusterRange&) const = default;
};
