#include "KorvaneLib/analysis/fat/ExFatBootSector.h"

#include <algorithm>
#include <string_view>

namespace Fat {
namespace {

using Ntfs::Require;

namespace Field {
constexpr size_t kName = 0x03, kFatFieldsStart = 0x0B, kFatFieldsEnd = 0x40, kVolumeLength = 0x48, kFatOffset = 0x50,
                 kFatLength = 0x54, kHeapOffset = 0x58, kClusterCount = 0x5C, kRootCluster = 0x60, kFlags = 0x6A,
                 kSectorShift = 0x6C, kClusterShift = 0x6D, kTables = 0x6E, kInUse = 0x70, kSignature = 0x1FE;
}

constexpr std::string_view kName = "EXFAT   ";
constexpr uint16_t kSignature = 0xAA55;
constexpr int kSmallestSectorShift = 9, kLargestSectorShift = 12;
constexpr int kLargestClusterShift = 25;  // 32 MiB
constexpr int64_t kMostClusters = 0xFFFFFFF5 - kFirstCluster;
constexpr int64_t kFirstTableSector = 2 * kExFatBootRegionSectors;  // after the boot region and its backup
constexpr uint16_t kSecondTableActive = 0x01;
constexpr uint8_t kMedia = 0xF8;  // the low byte of the first link

bool HoldsName(Ntfs::CByteView sector) {
    for (size_t i = 0; i < kName.size(); ++i) {
        if (sector.U8(Field::kName + i) != static_cast<uint8_t>(kName[i]))
            return false;
    }
    return true;
}

bool HoldsNoFatFields(Ntfs::CByteView sector) {
    for (size_t offset = Field::kFatFieldsStart; offset < Field::kFatFieldsEnd; ++offset) {
        if (sector.U8(offset) != 0)
            return false;
    }
    return true;
}

}  // namespace

bool IsExFatBootSector(Ntfs::CByteView sector) {
    return sector.Size() > Field::kName + kName.size() && HoldsName(sector);
}

SGeometry ParseExFatBootSector(Ntfs::CByteView sector) {
    Require(IsExFatBootSector(sector), "the boot sector doesn't name exFAT");
    Require(HoldsNoFatFields(sector), "the boot sector holds the fields of a FAT");
    Require(sector.U16(Field::kSignature) == kSignature, "the boot sector lacks its signature");
    const int sectorShift = sector.U8(Field::kSectorShift);
    const int clusterShift = sector.U8(Field::kClusterShift);
    Require(sectorShift >= kSmallestSectorShift && sectorShift <= kLargestSectorShift, "the sector size is impossible");
    Require(sectorShift + clusterShift <= kLargestClusterShift, "the cluster size is impossible");

    SGeometry geometry{.exFat = true};
    geometry.width = 32;
    geometry.media = kMedia;
    geometry.sectorSize = uint32_t{1} << sectorShift;
    geometry.clusterSize = uint32_t{1} << (sectorShift + clusterShift);
    const auto sectors = static_cast<int64_t>(std::min<uint64_t>(sector.U64(Field::kVolumeLength), INT64_MAX >> 12));
    const int64_t tableSector = sector.U32(Field::kFatOffset);
    const int64_t tableSectors = sector.U32(Field::kFatLength);
    const int64_t heapSector = sector.U32(Field::kHeapOffset);
    const int64_t tables = sector.U8(Field::kTables);
    geometry.clusters = sector.U32(Field::kClusterCount);
    geometry.rootCluster = sector.U32(Field::kRootCluster);

    Require(tables == 1 || tables == 2, "the count of tables is impossible");
    Require(tableSector >= kFirstTableSector, "the table lies inside the boot regions");
    Require(geometry.clusters > 0 && geometry.clusters <= kMostClusters, "the count of clusters is impossible");
    Require(tableSectors << sectorShift >= (geometry.clusters + kFirstCluster) * 4,
            "the table is too small for the clusters");
    Require(tableSector + tables * tableSectors <= heapSector, "the tables run into the clusters");
    Require(heapSector + (geometry.clusters << clusterShift) <= sectors, "the clusters run past the end of the volume");
    Require(geometry.rootCluster >= kFirstCluster && geometry.rootCluster < geometry.clusters + kFirstCluster,
            "the root folder lies outside the data");
    const bool secondActive = tables == 2 && (sector.U16(Field::kFlags) & kSecondTableActive);
    geometry.tables = static_cast<int>(tables);
    geometry.secondTableActive = secondActive;
    geometry.tableOffset = (tableSector + (secondActive ? tableSectors : 0)) << sectorShift;
    geometry.tableBytes = tableSectors << sectorShift;
    geometry.dataOffset = heapSector << sectorShift;
    geometry.volumeBytes = sectors << sectorShift;
    return geometry;
}

uint32_t ExFatBootChecksum(std::span<const uint8_t> region, uint32_t sectorSize) {
    uint32_t sum = 0;
    const size_t end = std::min<size_t>(region.size(), size_t{sectorSize} * (kExFatBootRegionSectors - 1));
    for (size_t i = 0; i < end; ++i) {
        if (i == Field::kFlags || i == Field::kFlags + 1 || i == Field::kInUse)
            continue;
        sum = (sum >> 1 | sum << 31) + region[i];
    }
    return sum;
}

void CheckExFatBootRegion(std::span<const uint8_t> region, uint32_t sectorSize) {
    const size_t checksumSector = size_t{sectorSize} * (kExFatBootRegionSectors - 1);
    const Ntfs::CByteView sums = Ntfs::CByteView{region}.Slice(checksumSector, sectorSize);
    const uint32_t sum = ExFatBootChecksum(region.first(checksumSector), sectorSize);
    for (size_t offset = 0; offset < sectorSize; offset += 4)
        Require(sums.U32(offset) == sum, "the boot region's checksum doesn't hold");
}

}  // namespace Fat
