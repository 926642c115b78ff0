#include "KorvaneLib/defrag/space/FreeRunTree.h"

#include <algorithm>
#include <bit>

#include "KorvaneLib/volume/clusters/VolumeBitmapProvider.h"

namespace {

constexpr int64_t kMinLeafClusters = 512;
constexpr int64_t kMaxLeaves = 0x10000;

SFreeRuns Join(const SFreeRuns& lower, const SFreeRuns& upper) {
    return {.length = lower.length + upper.length,
            .atStart = lower.IsAllFree() ? lower.length + upper.atStart : lower.atStart,
            .atEnd = upper.IsAllFree() ? upper.length + lower.atEnd : upper.atEnd,
            .longest = std::max({lower.longest, upper.longest, lower.atEnd + upper.atStart})};
}

}  // namespace

CFreeRunTree::CFreeRunTree(int64_t clusters, CVolumeBitmapProvider& bitmap)
    : clusters_(clusters),
      leafClusters_(std::max<int64_t>(kMinLeafClusters, std::bit_ceil<uint64_t>(clusters / kMaxLeaves))) {
    // Only whole stretches are kept; searches read the odd end of the volume from the bitmap.
    const auto leaves = static_cast<size_t>(clusters / leafClusters_);
    isStale_.resize(leaves);
    for (size_t count = leaves; count > 0; count /= 2)
        levels_.emplace_back(count);

    for (size_t leaf = 0; leaf < leaves; ++leaf)
        levels_[0][leaf] = ReadLeaf(leaf, bitmap);
    for (size_t level = 1; level < levels_.size(); ++level) {
        for (size_t index = 0; index < levels_[level].size(); ++index)
            JoinChildren(level, index);
    }
}

void CFreeRunTree::MarkStale(const SClusterRange& range) {
    const SClusterRange inside = range.ClippedTo({0, clusters_ - clusters_ % leafClusters_});
    for (int64_t lcn = inside.start - inside.start % leafClusters_; lcn < inside.end; lcn += leafClusters_) {
        const auto leaf = static_cast<size_t>(lcn / leafClusters_);
        if (!isStale_[leaf])
            staleLeaves_.push_back(leaf);
        isStale_[leaf] = true;
    }
}

void CFreeRunTree::RefreshStale(CVolumeBitmapProvider& bitmap) {
    std::ranges::sort(staleLeaves_);  // so that the bitmap's window moves one way
    for (const size_t leaf : staleLeaves_) {
        isStale_[leaf] = false;
        levels_[0][leaf] = ReadLeaf(leaf, bitmap);
        for (size_t level = 1; level < levels_.size() && leaf >> level < levels_[level].size(); ++level)
            JoinChildren(level, leaf >> level);
    }
    staleLeaves_.clear();
}

SClusterRange CFreeRunTree::UpToNextStretch(const CSweep& sweep) const {
    const int64_t passed = (sweep.GoesUp() ? sweep.Position() : -sweep.Position()) & (leafClusters_ - 1);
    return sweep.Ahead(leafClusters_ - passed);
}

const SFreeRuns* CFreeRunTree::StretchAhead(const CSweep& sweep, size_t level) const {
    const int64_t length = leafClusters_ << level;
    if ((sweep.Position() & (length - 1)) != 0 || length > sweep.Rest().Length())
        return nullptr;
    return &levels_[level][static_cast<size_t>(sweep.Ahead(length).start / length)];
}

void CFreeRunTree::JoinChildren(size_t level, size_t index) {
    const std::vector<SFreeRuns>& children = levels_[level - 1];
    levels_[level][index] = Join(children[2 * index], children[2 * index + 1]);
}

SFreeRuns CFreeRunTree::ReadLeaf(size_t index, CVolumeBitmapProvider& bitmap) const {
    const int64_t start = static_cast<int64_t>(index) * leafClusters_;
    const int64_t end = start + leafClusters_;
    SFreeRuns runs{.length = leafClusters_};
    for (SClusterRange run{start, start}; run.end < end;) {
        run.start = bitmap.FindFirst(EClusterState::Free, {run.end, end});
        run.end = bitmap.FindFirst(EClusterState::Used, {run.start, end});
        if (run.start == start)
            runs.atStart = run.Length();
        runs.atEnd = run.Length();  // A leaf that ends in use has an empty last run.
        runs.longest = std::max(runs.longest, run.Length());
    }
    return runs;
}
