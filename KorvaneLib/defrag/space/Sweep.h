#pragma once

#include <algorithm>
#include <cstdint>

#include "KorvaneLib/volume/clusters/ClusterRange.h"

enum class EDirection { Up, Down };

constexpr EDirection Opposite(EDirection direction) {
    return direction == EDirection::Up ? EDirection::Down : EDirection::Up;
}

// A walk through a range of clusters from one of its ends, so that a search is written once for both directions.
class CSweep {
public:
    CSweep(const SClusterRange& range, EDirection direction) : rest_(range), direction_(direction) {}

    bool IsDone() const { return rest_.IsEmpty(); }
    bool GoesUp() const { return direction_ == EDirection::Up; }
    const SClusterRange& Rest() const { return rest_; }

    // The border between the clusters that were passed and the rest.
    int64_t Position() const { return GoesUp() ? rest_.start : rest_.end; }

    // The next clusters, as far as the range goes.
    SClusterRange Ahead(int64_t count) const { return Beside(std::min(count, rest_.Length()), direction_); }
    SClusterRange Behind(int64_t count) const { return Beside(count, Opposite(direction_)); }

    void Skip(int64_t count) {
        if (GoesUp())
            rest_.start += count;
        else
            rest_.end -= count;
    }

private:
    SClusterRange Beside(int64_t count, EDirection side) const {
        const int64_t position = Position();
        return side == EDirection::Up ? SClusterRange{position, position + count}
                                      : SClusterRange{position - count, position};
    }

    SClusterRange rest_;
    EDirection direction_;
};
