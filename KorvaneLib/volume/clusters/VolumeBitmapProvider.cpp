#include "KorvaneLib/volume/clusters/VolumeBitmapProvider.h"

#include <winioctl.h>

#include <climits>
#include <cstddef>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Error.h"

CVolumeBitmapProvider::CVolumeBitmapProvider(const CVolume& volume, EMftZone mftZone, int windowClusters)
    : volume_(volume),
      mftZone_(mftZone),
      windowClusters_(windowClusters),
      reply_(std::make_unique_for_overwrite<SReply>()) {}

HRESULT CVolumeBitmapProvider::ReloadFromCluster(int64_t lcn) {
    if (loaded_.Contains(lcn))
        return S_OK;
    const SClusterRange window = WindowAround(lcn);
    const HRESULT result = ReadWindow(window.start);
    if (FAILED(result)) {
        reply_->words.fill(~BitmapWord{0});
        loaded_ = {};
        ThrowIf(throwOnFailure_, result);
        return result;
    }
    MarkUsed({window.start + reply_->bitmapSize, window.end}, window.start);
    if (mftZone_ == EMftZone::CountsAsUsed)
        MarkUsed(volume_.GetMftZone(), window.start);
    loaded_ = window;
    return S_OK;
}

bool CVolumeBitmapProvider::IsClusterInUse(int64_t lcn) {
    const SWindowPart part = LoadPart(lcn, {lcn, lcn + 1});
    return (reply_->words[part.from / kBitsPerWord] >> (part.from % kBitsPerWord) & 1) != 0;
}

int64_t CVolumeBitmapProvider::CountUsedClusters(const SClusterRange& range) {
    int64_t used = 0;
    for (int64_t lcn = range.start; lcn < range.end; lcn = WindowAround(lcn).end) {
        const SWindowPart part = LoadPart(lcn, range);
        used += CountSetBits(reply_->words, part.from, part.to);
    }
    return used;
}

int64_t CVolumeBitmapProvider::FindFirst(EClusterState state, const SClusterRange& range) {
    for (int64_t lcn = range.start; lcn < range.end; lcn = WindowAround(lcn).end) {
        const SWindowPart part = LoadPart(lcn, range);
        const int bit = FindFirstBit(reply_->words, part.from, part.to, state == EClusterState::Used);
        if (bit < part.to)
            return part.windowStart + bit;
    }
    return range.end;
}

int64_t CVolumeBitmapProvider::FindLast(EClusterState state, const SClusterRange& range) {
    for (int64_t lcn = range.end - 1; lcn >= range.start; lcn = WindowAround(lcn).start - 1) {
        const SWindowPart part = LoadPart(lcn, range);
        const int bit = FindLastBit(reply_->words, part.from, part.to, state == EClusterState::Used);
        if (bit >= part.from)
            return part.windowStart + bit;
    }
    return range.start - 1;
}

SClusterRange CVolumeBitmapProvider::WindowAround(int64_t lcn) const {
    const int64_t start = lcn & ~int64_t{windowClusters_ - 1};
    return {start, start + windowClusters_};
}

CVolumeBitmapProvider::SWindowPart CVolumeBitmapProvider::LoadPart(int64_t lcn, const SClusterRange& range) {
    ReloadFromCluster(lcn);  // A failure leaves a window of used clusters.
    const SClusterRange window = WindowAround(lcn);
    const SClusterRange part = range.ClippedTo(window);
    return {window.start, static_cast<int>(part.start - window.start), static_cast<int>(part.end - window.start)};
}

HRESULT CVolumeBitmapProvider::ReadWindow(int64_t start) {
    const DWORD replySize = offsetof(SReply, words) + windowClusters_ / CHAR_BIT;
    DWORD returned = 0;
    const BOOL read = ::DeviceIoControl(volume_.GetHandle(), FSCTL_GET_VOLUME_BITMAP, &start, sizeof start,
                                        reply_.get(), replySize, &returned, nullptr);
    const DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    if (error == ERROR_SUCCESS || error == ERROR_MORE_DATA)
        return S_OK;
    LOG_AS("CVolumeBitmapProvider::ReloadFromCluster", 1,
           L"FSCTL_GET_VOLUME_BITMAP for handle 0x%08x, lcn: %I64d failed with error code %d", volume_.GetHandle(),
           start, error);
    return HRESULT_FROM_WIN32(error);
}

void CVolumeBitmapProvider::MarkUsed(const SClusterRange& range, int64_t windowStart) {
    const SClusterRange part = range.ClippedTo(WindowAround(windowStart));
    SetBitmapRange(reply_->words, static_cast<int>(part.start - windowStart), static_cast<int>(part.end - windowStart));
}
