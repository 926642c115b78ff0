#include "KorvaneLib/analysis/fat/FatVolume.h"

#include <algorithm>
#include <span>
#include <vector>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Error.h"

namespace Fat {
namespace {

constexpr size_t kMostBytesPerRead = 1024 * 1024;

// Raw reads of a volume must start and end on sector bounds.
void ReadVolumeBytes(HANDLE volume, int64_t offset, std::span<uint8_t> bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const auto count = static_cast<DWORD>(std::min(bytes.size() - done, kMostBytesPerRead));
        DWORD read = 0;
        const bool succeeded =
            ::SetFilePointerEx(volume, {.QuadPart = offset + static_cast<int64_t>(done)}, nullptr, FILE_BEGIN) &&
            ::ReadFile(volume, bytes.data() + done, count, &read, nullptr);
        if (!succeeded || read != count) {
            const HRESULT result = succeeded ? HRESULT_FROM_WIN32(ERROR_HANDLE_EOF) : LastErrorResult();
            LOG(1, L"Reading %d bytes at %I64d of the volume failed with error code 0x%08x.", count,
                offset + static_cast<int64_t>(done), result);
            throw CAtlException(result);
        }
        done += count;
    }
}

[[noreturn]] void ThrowUnrecognized(const CVolume& volume, const char* damage) {
    LOG(1, L"Volume %c: is no FAT that can be trusted: %S.", volume.GetLetter(), damage);
    throw CAtlException(HRESULT_FROM_WIN32(ERROR_UNRECOGNIZED_VOLUME));
}

SGeometry ReadGeometry(const CVolume& volume) {
    std::vector<uint8_t> sector(kLargestSectorSize);
    ReadVolumeBytes(volume.GetHandle(), 0, sector);
    const SGeometry geometry = ParseBootSector(Ntfs::CByteView{sector});
    // The file system counts the clusters from the boot sector that it found when it mounted the volume. When the two
    // differ, the boot sector has changed since, and neither can be trusted to say where the files are.
    if (geometry.clusters != volume.GetClusterCount()) {
        LOG(1, L"The boot sector of volume %c: holds %I64d clusters, the file system %I64d.", volume.GetLetter(),
            geometry.clusters, volume.GetClusterCount());
        throw Ntfs::CDamageException("the boot sector and the file system disagree");
    }
    return geometry;
}

std::vector<uint8_t> ReadTable(const CVolume& volume, const SGeometry& geometry) {
    // Whole sectors, and a byte more than the links need, since a FAT12 link can straddle two.
    const int64_t needed = ((geometry.clusters + kFirstCluster) * geometry.width + 7) / 8 + 1;
    const int64_t sectors = (needed + geometry.sectorSize - 1) / geometry.sectorSize;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(sectors * geometry.sectorSize, geometry.tableBytes)));
    ReadVolumeBytes(volume.GetHandle(), geometry.tableOffset, bytes);
    return bytes;
}

}  // namespace

SVolumeLayout ReadVolumeLayout(const CVolume& volume) {
    try {
        const SGeometry geometry = ReadGeometry(volume);
        LOG(1, L"Volume %c: is FAT%d with %I64d clusters of %d bytes.", volume.GetLetter(), geometry.width,
            geometry.clusters, geometry.clusterSize);
        return {geometry, CTable(geometry, ReadTable(volume, geometry))};
    } catch (const Ntfs::CDamageException& damage) {
        ThrowUnrecognized(volume, damage.what());
    }
}

std::vector<uint8_t> ReadFolderBytes(const CVolume& volume, const SGeometry& geometry, const ExtentList& extents,
                                     int64_t mostBytes) {
    if (extents.empty()) {
        std::vector<uint8_t> bytes(static_cast<size_t>(std::min(geometry.rootBytes, mostBytes)));
        ReadVolumeBytes(volume.GetHandle(), geometry.dataOffset - geometry.rootBytes, bytes);
        return bytes;
    }
    std::vector<uint8_t> bytes;
    for (const SFileFragment& extent : extents) {
        const int64_t clusters = std::min(extent.LcnCount, (mostBytes - std::ssize(bytes)) / geometry.clusterSize);
        if (extent.lcn < 0 || extent.lcn + clusters > geometry.clusters || clusters <= 0)
            break;
        const size_t start = bytes.size();
        bytes.resize(start + static_cast<size_t>(clusters * geometry.clusterSize));
        ReadVolumeBytes(volume.GetHandle(), geometry.dataOffset + extent.lcn * geometry.clusterSize,
                        std::span(bytes).subspan(start));
    }
    return bytes;
}

}  // namespace Fat
