#pragma once

#include <cstdint>
#include <optional>

#include "KorvaneLib/analysis/ntfs/format/ByteView.h"

namespace Ntfs {

// Far more than any volume or file has, and so few that sums of runs and their byte offsets can't overflow.
constexpr int64_t kMaxClusters = int64_t{1} << 36;

struct SRun {
    std::optional<int64_t> lcn;  // none for a hole; not checked against the volume
    int64_t length = 0;
};

// Decodes the runs of a non-resident attribute. A malformed entry ends the list.
class CRunList {
public:
    explicit CRunList(CByteView bytes) : rest_(bytes) {}

    std::optional<SRun> Next();

private:
    CByteView rest_;
    uint64_t lcn_ = 0;  // unsigned, so that wild offsets wrap round
};

}  // namespace Ntfs
