#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct SClusterSpan {
    int64_t first;
    int64_t count;
};

// The moves that the map is to show. A move stays until it has both ended and been shown, so that none goes unseen.
class CMoveTracker {
public:
    struct SMove {
        std::vector<SClusterSpan> read;
        SClusterSpan written;
        bool finished = false;
        bool shown = false;
    };
    using Moves = std::map<long, SMove>;

    void Start(long id, SMove move) { moves_[id] = std::move(move); }
    void MarkFinished(long id) { Mark(id, &SMove::finished); }
    void MarkShown(long id) { Mark(id, &SMove::shown); }
    void Clear() { moves_.clear(); }

    const Moves& Get() const { return moves_; }

private:
    void Mark(long id, bool SMove::*flag) {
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
