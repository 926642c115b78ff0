#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "KorvaneLib/volume/clusters/ClusterRange.h"

// The large files out of place that the last search for room at the end passed one after the other, from the highest
// down, with nothing between them that the search heeds. While they stay so, a later search that meets one of them goes
// on below the lowest at once, instead of looking at each again. The pass tells it of whatever could change that.
class CMisplacedRun {
public:
    struct SStop {
        SClusterRange piece;  // that the search met
        // The clusters that showed the file out of place: a change there may put it in place.
        SClusterRange watched;
    };

    // Drops the stops too near the front for a search to go on below them.
    void Trim(int64_t frontLcn);

    // After a search passed the last stop of its own run: if that is one of these, the run takes the rest of them on,
    // and the search goes on below the start of the lowest, which this returns.
    std::optional<int64_t> Join(std::vector<SStop>& run);
    void Keep(std::vector<SStop> run) { stops_ = std::move(run); }

    // Something that the search would stop at, or that would show a file in place, has come to the range.
    void NoteArrival(const SClusterRange& range);
    // The piece at that cluster no longer stops a search.
    void NoteDeparture(int64_t start);

    const std::vector<SStop>& Stops() const { return stops_; }

private:
    std::vector<SStop>::iterator Find(int64_t start);

    std::vector<SStop> stops_;  // from the highest down
};
