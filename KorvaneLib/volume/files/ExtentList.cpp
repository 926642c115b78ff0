#include "KorvaneLib/volume/files/ExtentList.h"

#include <utility>

ExtentList::ExtentList(std::vector<SFileFragment> extents) : loaded_(true), extents_(std::move(extents)) {
    for (const SFileFragment& extent : extents_) {
        virtualClusters_ += extent.Vcn;
        allocatedClusters_ += extent.LcnCount;
    }
}

void ExtentList::Append(int64_t lcn, int64_t count) {
    if (extents_.empty() || extents_.back().EndLcn() != lcn) {
        const int64_t leadingHole = extents_.empty() ? virtualClusters_ : 0;
        extents_.push_back({.lcn = lcn, .Vcn = leadingHole});
    }
    extents_.back().LcnCount += count;
    extents_.back().Vcn += count;
    virtualClusters_ += count;
    allocatedClusters_ += count;
}

void ExtentList::AddSparse(int64_t count) {
    if (!extents_.empty())
        extents_.back().Vcn += count;
    virtualClusters_ += count;
}

void ExtentList::Clear() {
    // The storage stays, since a list is mostly cleared to be read again.
    extents_.clear();
    loaded_ = false;
    virtualClusters_ = allocatedClusters_ = 0;
}
