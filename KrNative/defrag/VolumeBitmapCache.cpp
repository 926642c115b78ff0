#include "KrNative/defrag/VolumeBitmapCache.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>

#include "KrNative/system/Logger.h"

namespace Native {
namespace {

// A short buffer still brings the bits that fit; any other warning, such as a changed medium, brings none.
bool Delivered(NTSTATUS status) {
    return NT_SUCCESS(status) || status == kStatusBufferOverflow;
}

}  // namespace

void CVolumeBitmapCache::Invalidate() {
    needsReload_ = true;
    failure_ = kStatusSuccess;
}

bool CVolumeBitmapCache::IsClusterUsed(int64_t cluster) {
    return cluster >= volume_.TotalClusters() || (WordsFrom(cluster).front() >> cluster % kWordBits & 1);
}

std::span<const CVolumeBitmapCache::Word> CVolumeBitmapCache::WordsFrom(int64_t cluster) {
    if (const NTSTATUS status = ReloadFromCluster(cluster); !Delivered(status) && NT_SUCCESS(failure_)) {
        failure_ = status;
        LOG_AS("CVolumeBitmapCache::IsClusterUsed", 1,
               "Error occured while reloading from cluster %I64d. Marking cluster as used", cluster);
    }
    return std::span(window_->words).subspan((cluster - window_->start) / kWordBits);
}

NTSTATUS CVolumeBitmapCache::ReloadFromCluster(int64_t cluster) {
    const int64_t start = cluster - cluster % kWindowClusters;
    if (!needsReload_ && start == window_->start)
        return kStatusSuccess;

    const NTSTATUS status = volume_.Device().Control(FSCTL_GET_VOLUME_BITMAP, Input(start), Output(*window_));
    if (!Delivered(status) && NT_SUCCESS(failure_))
        LOG(1, "NtFsControlFile error. Code: 0x%x", status);
    const int64_t known = Delivered(status) ? std::clamp<int64_t>(window_->clustersToVolumeEnd, 0, kWindowClusters) : 0;
    window_->start = start;
    needsReload_ = false;
    MarkUsed({start + known, start + kWindowClusters});
    if (reserved_ == EReserved::Used) {
        MarkUsed(volume_.ReservedZone());
        for (const SClusterRange& range : volume_.Metadata())
            MarkUsed(range);
    }
    return status;
}

void CVolumeBitmapCache::MarkUsed(const SClusterRange& range) {
    const auto inWindow = [this](int64_t cluster) {
        return static_cast<int>(std::clamp<int64_t>(cluster - window_->start, 0, kWindowClusters));
    };
    const int end = inWindow(range.end);
    for (int bit = inWindow(range.start); bit < end;) {
        const int count = std::min(kWordBits - bit % kWordBits, end - bit);
        window_->words[bit / kWordBits] |= ~Word{0} >> (kWordBits - count) << bit % kWordBits;
        bit += count;
    }
}

}  // namespace Native
