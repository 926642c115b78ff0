#include "KorvaneLib/defrag/move/FileRuns.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
constexpr int64_t kBeyondEveryFile = std::numeric_limits<int64_t>::max() / 2;
}

CFileRuns::CFileRuns(const ExtentList& extents) {
    runs_.reserve(static_cast<size_t>(extents.ExtentCount()));
    int64_t vcn = 0;
    for (const SFileFragment& extent : extents) {
        runs_.push_back({.vcn = vcn, .lcn = extent.lcn, .count = extent.LcnCount});
        vcn += extent.LcnCount;
    }
}

CFileRuns::CFileRuns(std::vector<SFileRun> runs) : runs_(std::move(runs)), unit_(kCompressionUnit) {}

SFilePart CFileRuns::FirstPart(const SVcnRange& range, int64_t room) const {
    const int64_t start = RoundDown(VcnOfCluster(ClustersBefore(range.start)));
    const int64_t firstThatOverflows = VcnOfCluster(ClustersBefore(start) + room);
    return PartOf({start, std::min(RoundUp(range.end), RoundDown(firstThatOverflows))});
}

SFilePart CFileRuns::LastPart(const SVcnRange& range, int64_t room) const {
    const int64_t clusters = ClustersBefore(range.end);
    const int64_t end = clusters > 0 ? RoundUp(VcnOfCluster(clusters - 1) + 1) : 0;
    const int64_t overflowing = ClustersBefore(end) - room;
    const int64_t lowestThatFits = overflowing > 0 ? RoundUp(VcnOfCluster(overflowing - 1) + 1) : 0;
    return PartOf({RoundDown(VcnOfCluster(ClustersBefore(std::max(range.start, lowestThatFits)))), end});
}

ExtentList CFileRuns::ExtentsOf(const SFilePart& part) const {
    ExtentList extents;
    for (const SFileRun& run : runs_) {
        const int64_t start = std::max(run.vcn, part.vcn);
        const int64_t end = std::min(run.vcn + run.count, part.vcn + part.length);
        if (start < end)
            extents.Append(run.lcn + start - run.vcn, end - start);
    }
    return extents;
}

int64_t CFileRuns::ClustersBefore(int64_t vcn) const {
    int64_t clusters = 0;
    for (const SFileRun& run : runs_)
        clusters += std::clamp<int64_t>(vcn - run.vcn, 0, run.count);
    return clusters;
}

int64_t CFileRuns::VcnOfCluster(int64_t nth) const {
    for (const SFileRun& run : runs_) {
        if (nth < run.count)
            return run.vcn + nth;
        nth -= run.count;
    }
    return kBeyondEveryFile;
}

SFilePart CFileRuns::PartOf(const SVcnRange& range) const {
    if (range.end <= range.start)
        return {};
    return {range.start, range.end - range.start, ClustersBefore(range.end) - ClustersBefore(range.start)};
}
