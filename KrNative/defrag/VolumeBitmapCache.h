#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "KrNative/defrag/Volume.h"

namespace Native {

// Whether the reserved zone and the metadata count as used, as they do for every search for room.
enum class EReserved { Used, AsReported };

// One window of a volume's bitmap at a time. The reserved zone, the metadata, whatever lies beyond the volume and a
// window that cannot be read all count as used, so that no data is sent there.
class CVolumeBitmapCache {
public:
    // The lowest bit is the first cluster, and a set bit is a used one.
    using Word = size_t;
    static constexpr int kWordBits = std::numeric_limits<Word>::digits;
    static constexpr int64_t kWindowClusters = 524'288;

    explicit CVolumeBitmapCache(const CVolume& volume, EReserved reserved = EReserved::Used)
        : volume_(volume), reserved_(reserved) {}

    // Forgets the window, and any failure to read one.
    void Invalidate();
    // The first failed read since then, or success.
    NTSTATUS Failure() const { return failure_; }

    bool IsClusterUsed(int64_t cluster);
    // From the word that holds the cluster to the end of its window; good until the next call.
    std::span<const Word> WordsFrom(int64_t cluster);

private:
    // The reply to FSCTL_GET_VOLUME_BITMAP.
    struct SWindow {
        int64_t start;
        int64_t clustersToVolumeEnd;
        Word words[kWindowClusters / kWordBits];
    };

    NTSTATUS ReloadFromCluster(int64_t cluster);
    void MarkUsed(const SClusterRange& range);

    const CVolume& volume_;
    const EReserved reserved_;
    std::unique_ptr<SWindow> window_ = std::make_unique<SWindow>();
    bool needsReload_ = true;
    NTSTATUS failure_ = kStatusSuccess;
};

}  // namespace Native
