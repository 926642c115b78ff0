#include "KrNative/defrag/FreeSpaceSearch.h"

#include <algorithm>
#include <bit>

namespace Native {
namespace {

using Word = CVolumeBitmapCache::Word;
constexpr int kWordBits = CVolumeBitmapCache::kWordBits;
constexpr int64_t kWindowClusters = CVolumeBitmapCache::kWindowClusters;

// The bits of the clusters that come before this one in its word.
Word BitsBefore(int64_t cluster) {
    return (Word{1} << cluster % kWordBits) - 1;
}

// Finds a number of free clusters in a row inside one word, without a branch that depends on the word.
class CRunMatcher {
public:
    explicit CRunMatcher(int64_t clusters) : fitsInWord_(clusters < kWordBits) {
        int64_t covered = 1;
        for (int& step : steps_) {
            step = std::clamp<int64_t>(clusters - covered, 0, covered);
            covered += step;
        }
    }

    // The bits at which such a run begins.
    Word Starts(Word used) const {
        if (!fitsInWord_)
            return 0;
        Word starts = ~used;
#pragma GCC unroll 6
        for (const int step : steps_)
            starts &= starts >> step;
        return starts;
    }

private:
    bool fitsInWord_;
    // Each step at most doubles the length of run that a remaining bit stands for.
    int steps_[std::countr_zero(unsigned{kWordBits})];
};

}  // namespace

CFreeSpaceSearch::CFreeSpaceSearch(SVolumeExecutionContext& context) : context_(context) {
    context_.bitmap.Invalidate();
}

std::optional<int64_t> CFreeSpaceSearch::FirstFit(int64_t clusters, const SClusterRange& within) {
    const auto ifWithin = [&](int64_t start) {
        return start + clusters <= within.end ? std::optional(start) : std::nullopt;
    };
    const CRunMatcher matcher(clusters);
    int64_t runStart = within.start;
    int64_t wordStart = within.start - within.start % kWordBits;
    Word skipped = BitsBefore(within.start);
    while (wordStart < within.end && MayRead(wordStart)) {
        for (const Word word : context_.bitmap.WordsFrom(wordStart)) {
            const Word used = word | std::exchange(skipped, 0);
            if (wordStart + std::countr_zero(used) - runStart >= clusters)
                return ifWithin(runStart);
            if (const Word starts = matcher.Starts(used))
                return ifWithin(wordStart + std::countr_zero(starts));
            runStart = used != 0 ? wordStart + std::bit_width(used) : runStart;
            wordStart += kWordBits;
        }
    }
    return {};
}

SClusterRange CFreeSpaceSearch::Largest() {
    // Asking only for what beats the best so far passes over the many small gaps without measuring them.
    SClusterRange best;
    while (const auto start = FirstFit(best.Length() + 1, {best.end, context_.volume.TotalClusters()}))
        best = {*start, EndOfFreeRun(*start + best.Length() + 1)};
    return best;
}

int64_t CFreeSpaceSearch::EndOfFreeRun(int64_t cluster) {
    while (MayRead(cluster) && !context_.bitmap.IsClusterUsed(cluster)) {
        Word skipped = BitsBefore(cluster);
        cluster -= cluster % kWordBits;
        for (const Word word : context_.bitmap.WordsFrom(cluster)) {
            if (const Word used = word & ~std::exchange(skipped, 0))
                return cluster + std::countr_zero(used);
            cluster += kWordBits;
        }
    }
    return cluster;
}

bool CFreeSpaceSearch::MayRead(int64_t cluster) {
    if (cluster >= admittedUpTo_ && context_.IsRunning())
        admittedUpTo_ = cluster - cluster % kWindowClusters + kWindowClusters;
    return cluster < admittedUpTo_;
}

}  // namespace Native
