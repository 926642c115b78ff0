#pragma once

#include <cstdint>
#include <vector>

#include "KorvaneLib/volume/files/ExtentList.h"
#include "KorvaneLib/volume/files/FileLocation.h"

// NTFS moves compressed and sparse files in whole units of this many VCNs, and widens any other request.
constexpr int64_t kCompressionUnit = 16;

struct SVcnRange {
    int64_t start = 0;
    int64_t end = 0;
};

// A range of a file that one move can take.
struct SFilePart {
    int64_t vcn = 0;
    int64_t length = 0;
    int64_t clusters = 0;  // the room it needs: its length less its holes

    bool IsEmpty() const { return clusters == 0; }
};

// Knows where a file's holes are, which an ExtentList doesn't, and so how much of the file fits into a block.
class CFileRuns {
public:
    CFileRuns() = default;
    // For a file without holes.
    explicit CFileRuns(const ExtentList& extents);
    // For a compressed or sparse file.
    explicit CFileRuns(std::vector<SFileRun> runs);

    // As much of the range's beginning, or of its end, as fits into that many clusters.
    SFilePart FirstPart(const SVcnRange& range, int64_t room) const;
    SFilePart LastPart(const SVcnRange& range, int64_t room) const;

    // Where the part lies on the volume.
    ExtentList ExtentsOf(const SFilePart& part) const;

    const std::vector<SFileRun>& All() const { return runs_; }
    bool MovesInUnits() const { return unit_ > 1; }

private:
    int64_t ClustersBefore(int64_t vcn) const;
    // The VCN of the file's nth allocated cluster, counted from 0; past the last one, a VCN beyond every file.
    int64_t VcnOfCluster(int64_t nth) const;
    SFilePart PartOf(const SVcnRange& range) const;
    int64_t RoundDown(int64_t vcn) const { return vcn - vcn % unit_; }
    int64_t RoundUp(int64_t vcn) const { return RoundDown(vcn + unit_ - 1); }

    std::vector<SFileRun> runs_;
    int64_t unit_ = 1;
};
