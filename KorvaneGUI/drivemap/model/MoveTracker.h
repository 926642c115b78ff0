#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "KorvaneLib/volume/clusters/ClusterRange.h"

// The moves that the map is to show. A move stays until it has both ended and been shown, so that none goes unseen.
class CMoveTracker {
public:
    struct SMove {
        std::vector<SClusterRange> read;
        SClusterRange written;
        bool finished = false;
        bool shown = false;
    };
    using Moves = std::map<int32_t, SMove>;

    void Start(int32_t id, SMove move) { moves_[id] = std::move(move); }
    void MarkFinished(int32_t id) { Mark(id, &SMove::finished); }
    void MarkShown(int32_t id) { Mark(id, &SMove::shown); }
    void Clear() { moves_.clear(); }

    const Moves& Get() const { return moves_; }

private:
    void Mark(int32_t id, bool SMove::*flag) {
        const auto found = moves_.find(id);
        if (found == moves_.end())
            return;
        SMove& move = found->second;
        move.*flag = true;
        if (move.finished && move.shown)
            moves_.erase(found);
    }

    Moves moves_;
};
