#include "KorvaneLib/analysis/fat/FatBootSector.h"

#include <bit>

namespace Fat {
namespace {

using Ntfs::Require;

namespace Field {
constexpr size_t kSectorSize = 0x0B, kSectorsPerCluster = 0x0D, kReservedSectors = 0x0E, kTables = 0x10,
                 kRootEntries = 0x11, kSectors16 = 0x13, kMedia = 0x15, kTableSectors16 = 0x16, kSectors32 = 0x20,
                 kTableSectors32 = 0x24, kFlags32 = 0x28, kRootCluster32 = 0x2C;
}

constexpr uint32_t kSmallestSectorSize = 512;
constexpr uint32_t kLargestClusterSize = 64 * 1024;
constexpr uint32_t kEntrySize = 32;
constexpr int64_t kMostFat12Clusters = 4084, kMostFat16Clusters = 65524, kMostFat32Clusters = 0x0FFFFFF5 - 1;
constexpr uint16_t kUnmirrored = 0x80, kActiveTable = 0x0F;
constexpr int64_t kTableSlackSectors = 64;
constexpr int64_t kMostTables = 2;  // the table and its mirror

bool IsMediaByte(uint8_t media) {
    return media == 0xF0 || media >= 0xF8;
}

int64_t MostClusters(int width) {
    return width == 12 ? kMostFat12Clusters : width == 16 ? kMostFat16Clusters : kMostFat32Clusters;
}

}  // namespace

SGeometry ParseBootSector(Ntfs::CByteView sector) {
    SGeometry geometry;
    geometry.sectorSize = sector.U16(Field::kSectorSize);
    Require(std::has_single_bit(geometry.sectorSize) && geometry.sectorSize >= kSmallestSectorSize &&
                geometry.sectorSize <= kLargestSectorSize,
            "the sector size is impossible");
    const uint8_t sectorsPerCluster = sector.U8(Field::kSectorsPerCluster);
    geometry.clusterSize = geometry.sectorSize * sectorsPerCluster;
    Require(std::has_single_bit(sectorsPerCluster) && geometry.clusterSize <= kLargestClusterSize,
            "the cluster size is impossible");
    geometry.media = sector.U8(Field::kMedia);
    Require(IsMediaByte(geometry.media), "the media byte is unknown");

    // The boot sector itself is the first reserved one.
    const int64_t reserved = sector.U16(Field::kReservedSectors);
    const int64_t tables = sector.U8(Field::kTables);
    Require(reserved >= 1, "there are no reserved sectors");
    Require(tables >= 1 && tables <= kMostTables, "the count of tables is impossible");

    const bool isFat32 = sector.U16(Field::kTableSectors16) == 0;
    const int64_t tableSectors = isFat32 ? sector.U32(Field::kTableSectors32) : sector.U16(Field::kTableSectors16);
    const int64_t rootEntries = sector.U16(Field::kRootEntries);
    Require(tableSectors > 0, "the tables are empty");
    Require(isFat32 ? rootEntries == 0 : rootEntries > 0, "the root folder's region doesn't suit the FAT's kind");
    // Formatters fill the root folder's last sector, so its entries come in whole sectors.
    Require(rootEntries * kEntrySize % geometry.sectorSize == 0, "the root folder ends inside a sector");
    const int64_t rootSectors = rootEntries * kEntrySize / geometry.sectorSize;

    const int64_t sectors =
        sector.U16(Field::kSectors16) ? sector.U16(Field::kSectors16) : sector.U32(Field::kSectors32);
    geometry.volumeBytes = sectors * geometry.sectorSize;
    const int64_t dataSector = reserved + tables * tableSectors + rootSectors;
    Require(dataSector < sectors, "the tables and the root folder leave no room for data");

    geometry.clusters = (sectors - dataSector) / sectorsPerCluster;
    geometry.width = isFat32 ? 32 : geometry.clusters > kMostFat12Clusters ? 16 : 12;
    Require(geometry.clusters > 0 && geometry.clusters <= MostClusters(geometry.width),
            "the clusters are too many for the FAT's width");
    geometry.tableBytes = tableSectors * geometry.sectorSize;
    const int64_t linkBytes = ((geometry.clusters + kFirstCluster) * geometry.width + 7) / 8;
    Require(linkBytes <= geometry.tableBytes, "the table is too small for the clusters");
    // Formatters size the table for the clusters, so one far larger was made for other clusters than these.
    Require(geometry.tableBytes <= 2 * linkBytes + kTableSlackSectors * geometry.sectorSize,
            "the table is far larger than the clusters need");

    int64_t activeTable = 0;
    if (const uint16_t flags = isFat32 ? sector.U16(Field::kFlags32) : 0; flags & kUnmirrored) {
        activeTable = flags & kActiveTable;
        Require(activeTable < tables, "the active table doesn't exist");
    }
    geometry.tableOffset = (reserved + activeTable * tableSectors) * geometry.sectorSize;
    geometry.dataOffset = dataSector * geometry.sectorSize;
    geometry.rootBytes = rootSectors * geometry.sectorSize;
    if (isFat32) {
        geometry.rootCluster = sector.U32(Field::kRootCluster32);
        Require(geometry.rootCluster >= kFirstCluster && geometry.rootCluster < geometry.clusters + kFirstCluster,
                "the root folder lies outside the data");
    }
    return geometry;
}

}  // namespace Fat
