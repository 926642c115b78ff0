#include "KorvaneLib/analysis/fat/VolumeLayout.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/analysis/fat/ExFatBootSector.h"
#include "KorvaneLib/analysis/fat/ExFatLayout.h"
#include "KorvaneLib/analysis/fat/FatLayout.h"
#include "KorvaneLib/analysis/fat/VolumeReads.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Error.h"

namespace Fat {
namespace {

[[noreturn]] void ThrowUnrecognized(const CVolume& volume, const char* damage) {
    LOG(1, L"Volume %c: is no FAT that can be trusted: %S.", volume.GetLetter(), damage);
    throw CAtlException(HRESULT_FROM_WIN32(ERROR_UNRECOGNIZED_VOLUME));
}

// The file system counts the clusters from the boot sector that it found when it mounted the volume. When the two
// differ, the boot sector has changed since, and neither can be trusted to say where the files are.
void RequireClustersOfFileSystem(const CVolume& volume, const SGeometry& geometry) {
    if (geometry.clusters != volume.GetClusterCount()) {
        LOG(1, L"The boot sector of volume %c: holds %I64d clusters, the file system %I64d.", volume.GetLetter(),
            geometry.clusters, volume.GetClusterCount());
        throw Ntfs::CDamageException("the boot sector and the file system disagree");
    }
}

std::unique_ptr<CVolumeLayout> ReadLayout(const CVolume& volume) {
    std::vector<uint8_t> sector(kLargestSectorSize);
    ReadVolumeBytes(volume.GetHandle(), 0, sector);
    if (!IsExFatBootSector(Ntfs::CByteView{sector})) {
        const SGeometry geometry = ParseBootSector(Ntfs::CByteView{sector});
        RequireClustersOfFileSystem(volume, geometry);
        return ReadFatLayout(volume, geometry);
    }
    const SGeometry geometry = ParseExFatBootSector(Ntfs::CByteView{sector});
    RequireClustersOfFileSystem(volume, geometry);
    std::vector<uint8_t> region(static_cast<size_t>(kExFatBootRegionSectors * geometry.sectorSize));
    ReadVolumeBytes(volume.GetHandle(), 0, region);
    CheckExFatBootRegion(region, geometry.sectorSize);
    return ReadExFatLayout(volume, geometry);
}

}  // namespace

std::unique_ptr<CVolumeLayout> ReadVolumeLayout(const CVolume& volume) {
    try {
        return ReadLayout(volume);
    } catch (const Ntfs::CDamageException& damage) {
        ThrowUnrecognized(volume, damage.what());
    }
}

std::vector<uint8_t> CVolumeLayout::ReadFolderBytes(const ExtentList& extents, int64_t mostBytes) const {
    if (extents.empty()) {
        std::vector<uint8_t> bytes(static_cast<size_t>(std::min(geometry_.rootBytes, mostBytes)));
        ReadVolumeBytes(volume_.GetHandle(), geometry_.dataOffset - geometry_.rootBytes, bytes);
        return bytes;
    }
    std::vector<uint8_t> bytes;
    for (const SFileFragment& extent : extents) {
        const int64_t clusters = std::min(extent.LcnCount, (mostBytes - std::ssize(bytes)) / geometry_.clusterSize);
        if (extent.lcn < 0 || extent.lcn + clusters > geometry_.clusters || clusters <= 0)
            break;
        const size_t start = bytes.size();
        bytes.resize(start + static_cast<size_t>(clusters * geometry_.clusterSize));
        ReadVolumeBytes(volume_.GetHandle(), geometry_.dataOffset + extent.lcn * geometry_.clusterSize,
                        std::span(bytes).subspan(start));
    }
    return bytes;
}

std::vector<uint8_t> CVolumeLayout::ReadClusters(uint32_t first, int64_t clusters) const {
    std::vector<uint8_t> bytes(static_cast<size_t>(clusters * geometry_.clusterSize));
    ReadVolumeBytes(volume_.GetHandle(),
                    geometry_.dataOffset + (first - int64_t{kFirstCluster}) * geometry_.clusterSize, bytes);
    return bytes;
}

}  // namespace Fat
