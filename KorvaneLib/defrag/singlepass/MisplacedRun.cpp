#include "KorvaneLib/defrag/singlepass/MisplacedRun.h"

#include <algorithm>
#include <functional>

namespace {

bool Overlap(const SClusterRange& a, const SClusterRange& b) {
    return a.start < b.end && b.start < a.end;
}

}  // namespace

void CMisplacedRun::Trim(int64_t frontLcn) {
    // A stop is of use only while the search goes on below it.
    while (!stops_.empty() && stops_.back().piece.start - 1 <= frontLcn)
        stops_.pop_back();
}

std::optional<int64_t> CMisplacedRun::Join(std::vector<SStop>& run) {
    const auto met = Find(run.back().piece.start);
    if (met == stops_.end())
        return std::nullopt;
    run.pop_back();
    run.insert(run.end(), met, stops_.end());
    stops_.clear();
    return run.back().piece.start;
}

void CMisplacedRun::NoteArrival(const SClusterRange& range) {
    // Above the highest stop the search sees for itself; below that it would have to stop at the range, and any file
    // that showed itself out of place there may now be in place.
    const bool aboveAll = stops_.empty() || range.start >= stops_.front().piece.end;
    const auto stale = std::ranges::find_if(stops_, [&](const SStop& stop) {
        return (!aboveAll && stop.piece.start < range.end) || Overlap(range, stop.watched);
    });
    stops_.erase(stale, stops_.end());
}

void CMisplacedRun::NoteDeparture(int64_t start) {
    if (const auto gone = Find(start); gone != stops_.end())
        stops_.erase(gone);
}

std::vector<CMisplacedRun::SStop>::iterator CMisplacedRun::Find(int64_t start) {
    const auto found =
        std::ranges::lower_bound(stops_, start, std::greater{}, [](const SStop& stop) { return stop.piece.start; });
    return found != stops_.end() && found->piece.start == start ? found : stops_.end();
}
