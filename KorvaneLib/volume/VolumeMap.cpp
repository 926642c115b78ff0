// The part of CVolume that keeps the map of its clusters.

#include <algorithm>
#include <mutex>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/clusters/DriveMapSummary.h"
#include "KorvaneLib/volume/clusters/VolumeBitmapProvider.h"

SClusterRange CVolume::GetMftZone() const {
    const std::lock_guard lock(mapLock_);
    return mftZone_;
}

HRESULT CVolume::ReloadMap() {
    const HRESULT result = ReloadUsedClusters();
    if (SUCCEEDED(result) && GetProperties().freeBytes < 0)
        CountFreeBytes();
    ReloadMftZone();
    {
        const std::lock_guard lock(mapLock_);
        if (fragmentedClusters_)
            fragmentedClusters_.emplace(clusterCount_);
    }
    AnnounceMapChange();
    return result;
}

HRESULT CVolume::ReloadUsedClusters() {
    constexpr int64_t kStep = CVolumeBitmapProvider::kWindowClusters;
    CVolumeBitmapProvider bitmap(*this, EMftZone::AsReported);
    const int64_t clusters = clusterCount_;
    int64_t used = 0;
    for (int64_t lcn = 0; lcn < clusters; lcn += kStep) {
        if (const HRESULT result = bitmap.ReloadFromCluster(lcn); FAILED(result))
            return result;
        used += bitmap.CountUsedClusters({lcn, std::min(lcn + kStep, clusters)});
    }
    usedClusters_ = used;
    return S_OK;
}

// For a volume whose file system didn't tell its free space: every figure that is worked out from it would be wrong.
void CVolume::CountFreeBytes() {
    const int64_t size = GetProperties().size;
    const int64_t clusters = clusterCount_;
    if (clusters <= 0 || size <= 0)
        return;
    const int64_t freeClusters = std::max<int64_t>(clusters - usedClusters_, 0);
    SetFreeSpace(static_cast<int64_t>(static_cast<long double>(freeClusters) * size / clusters));
    LOG(1, L"Volume %c: has %I64d free clusters by its bitmap.", letter_, freeClusters);
}

void CVolume::ReloadMftZone() {
    constexpr const char* kLogFunction = "CVolume::ReloadMap";
    SClusterRange zone;
    if (FAILED(QueryMftZone(GetHandle(), zone)))
        return;
    LOG(1, L"MftZone: <%I64d, %I64d).", zone.start, zone.end);
    const std::lock_guard lock(mapLock_);
    mftZone_ = zone.ClippedTo({0, clusterCount_});
}

void CVolume::CreateFragmentedClusterMap() {
    const std::lock_guard lock(mapLock_);
    fragmentedClusters_.emplace(clusterCount_);
}

void CVolume::ReleaseFragmentedClusterMap() {
    const std::lock_guard lock(mapLock_);
    fragmentedClusters_.reset();
}

void CVolume::MarkIfFragmented(const ExtentList& extents) {
    if (extents.IsFragmented() && MarkClusters(extents, EClusterMark::Fragmented))
        AnnounceMapChange();
}

void CVolume::RemarkFileFragments(const ExtentList& extents, EClusterMark mark) {
    if (extents.empty())
        return;
    MarkClusters(extents, mark);
    AnnounceMapChange();
}

// False when there is no map.
bool CVolume::MarkClusters(const ExtentList& extents, EClusterMark mark) {
    const std::lock_guard lock(mapLock_);
    if (!fragmentedClusters_)
        return false;
    for (const SFileFragment& extent : extents)
        fragmentedClusters_->Mark({extent.lcn, extent.EndLcn()}, mark);
    return true;
}

void CVolume::AnnounceMapChange() const {
    VolumeMapChangedSignal(0, clusterCount_ - 1);
}

void CVolume::UpdateDriveMap(std::vector<CDriveMapBlockInfo>& blocks) const {
    const CStopwatch stopwatch;
    const CBlockGeometry geometry(initialized_ ? GetClusterCount() : 0, static_cast<int64_t>(blocks.size()));
    blocks.resize(static_cast<size_t>(geometry.Count()));
    // A window of its own lets the slow part run without a lock, so that the map never holds up an operation.
    CVolumeBitmapProvider bitmap(*this);
    SummarizeDriveMapBlocks(blocks, geometry, bitmap, CountFragmentedClusters(geometry));
    LOG(1, L"Map generated in %.5f seconds.", stopwatch.GetElapsedSeconds());
}

std::vector<int64_t> CVolume::CountFragmentedClusters(const CBlockGeometry& geometry) const {
    if (const std::lock_guard lock(mapLock_); fragmentedClusters_)
        return ::CountFragmentedClusters(geometry, *fragmentedClusters_);
    return ::CountFragmentedClusters(geometry, *collection_);
}
