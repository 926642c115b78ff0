#include "KorvaneGUI/shell/frame/RealFreeSpace.h"

#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/clusters/VolumeBitmapProvider.h"

namespace {

int64_t CountFreeClustersInRange(const CVolume& volume, const SClusterRange& range) {
    return range.Length() - CVolumeBitmapProvider(volume, EMftZone::AsReported).CountUsedClusters(range);
}

}  // namespace

bool IsRealFreeSpaceLow(const CVolume& volume) {
    const int64_t total = volume.GetClusterCount();
    const int64_t free = total - volume.GetUsedClusters() - CountFreeClustersInRange(volume, volume.GetMftZone());
    return free * 10 < total;
}
