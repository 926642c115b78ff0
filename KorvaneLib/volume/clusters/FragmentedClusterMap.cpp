#include "KorvaneLib/volume/clusters/FragmentedClusterMap.h"

CFragmentedClusterMap::CFragmentedClusterMap(int64_t clusters)
    : clusters_(clusters), pages_(static_cast<size_t>((clusters + kPageClusters - 1) / kPageClusters)) {}

// Calls visit(page number, from, to) with the range's bits in each page.
template <typename Visitor>
void CFragmentedClusterMap::ForEachPage(const SClusterRange& range, Visitor visit) const {
    const SClusterRange inside = range.ClippedTo({0, clusters_});
    for (int64_t lcn = inside.start; lcn < inside.end;) {
        const int from = static_cast<int>(lcn % kPageClusters);
        const int length = static_cast<int>(std::min<int64_t>(kPageClusters - from, inside.end - lcn));
        visit(static_cast<size_t>(lcn / kPageClusters), from, from + length);
        lcn += length;
    }
}

void CFragmentedClusterMap::Mark(const SClusterRange& range, EClusterMark mark) {
    ForEachPage(range, [&](size_t number, int from, int to) {
        std::unique_ptr<Page>& page = pages_[number];
        if (mark == EClusterMark::Fragmented) {
            if (!page)
                page = std::make_unique<Page>();
            SetBitmapRange(*page, from, to);
        } else if (page) {
            ClearBitmapRange(*page, from, to);
        }
    });
}

int64_t CFragmentedClusterMap::CountFragmented(const SClusterRange& range) const {
    int64_t count = 0;
    ForEachPage(range, [&](size_t number, int from, int to) {
        if (pages_[number])
            count += CountSetBits(*pages_[number], from, to);
    });
    return count;
}
