#pragma once

#include <cstdint>
#include <vector>

// One extent of a file.
struct SFileFragment {
    int64_t lcn = 0;
    int64_t LcnCount = 0;

    // A length, not a position: the extent's clusters plus the hole behind it and, for a file's first extent, the hole
    // before it. The lengths of the extents before an extent add up to its offset in the file.
    int64_t Vcn = 0;

    int64_t EndLcn() const { return lcn + LcnCount; }
    bool operator==(const SFileFragment&) const = default;
};

// Where a file lies: its extents in file order, with their totals.
class ExtentList {
public:
    using const_iterator = std::vector<SFileFragment>::const_iterator;

    ExtentList() = default;

    // A loaded list of extents that were taken from another list.
    explicit ExtentList(std::vector<SFileFragment> extents);

    // A run that starts where the last extent ends lengthens that extent, even across a hole.
    void Append(int64_t lcn, int64_t count);
    void AddSparse(int64_t count);
    void Clear();

    // Tells a file without clusters from one whose place was never read.
    bool IsLoaded() const { return loaded_; }
    void MarkLoaded() { loaded_ = true; }

    int64_t VirtualClusters() const { return virtualClusters_; }
    int64_t AllocatedClusters() const { return allocatedClusters_; }
    int64_t ExtentCount() const { return static_cast<int64_t>(extents_.size()); }
    bool IsFragmented() const { return extents_.size() > 1; }

    const_iterator begin() const { return extents_.begin(); }
    const_iterator end() const { return extents_.end(); }
    bool empty() const { return extents_.empty(); }
    const SFileFragment& front() const { return extents_.front(); }

private:
    bool loaded_ = false;
    int64_t virtualClusters_ = 0;
    int64_t allocatedClusters_ = 0;
    std::vector<SFileFragment> extents_;
};
