#pragma once

#include <cstdint>
#include <vector>

#include "KorvaneLib/defrag/space/Sweep.h"
#include "KorvaneLib/volume/clusters/ClusterRange.h"

class CVolumeBitmapProvider;

// What a search needs to know of a stretch of clusters in order to pass it unread.
struct SFreeRuns {
    int64_t length = 0;
    int64_t atStart = 0;  // free clusters at either end
    int64_t atEnd = 0;
    int64_t longest = 0;

    bool IsAllFree() const { return longest == length; }
    int64_t Nearest(EDirection direction) const { return direction == EDirection::Up ? atStart : atEnd; }
};

// The free runs of a volume, summed up for stretches of doubling length. It takes a few megabytes at most, whatever the
// volume's size. It is a hint: other programs allocate clusters without its knowing.
class CFreeRunTree {
public:
    CFreeRunTree(int64_t clusters, CVolumeBitmapProvider& bitmap);

    void MarkStale(const SClusterRange& range);
    void RefreshStale(CVolumeBitmapProvider& bitmap);

    // The longest stretch that begins right ahead, lies within the sweep and can be passed; null when there is none.
    template <typename Predicate>
    const SFreeRuns* LongestAhead(const CSweep& sweep, Predicate canPass) const {
        const SFreeRuns* longest = nullptr;
        for (size_t level = 0; level < levels_.size(); ++level) {
            const SFreeRuns* stretch = StretchAhead(sweep, level);
            if (!stretch || !canPass(*stretch))
                break;
            longest = stretch;
        }
        return longest;
    }

    // What lies between the sweep and the next place where a stretch begins.
    SClusterRange UpToNextStretch(const CSweep& sweep) const;

private:
    const SFreeRuns* StretchAhead(const CSweep& sweep, size_t level) const;
    void JoinChildren(size_t level, size_t index);
    SFreeRuns ReadLeaf(size_t index, CVolumeBitmapProvider& bitmap) const;

    int64_t clusters_;
    int64_t leafClusters_;
    std::vector<std::vector<SFreeRuns>> levels_;  // the leaves first
    std::vector<bool> isStale_;
    std::vector<size_t> staleLeaves_;
};
