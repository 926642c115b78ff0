#pragma once

#include <cstdint>

#include "KorvaneLib/analysis/ntfs/format/ByteView.h"

namespace Fat {

constexpr uint32_t kFirstCluster = 2;  // cluster numbers start here; the extents' LCNs count from it
constexpr uint32_t kLargestSectorSize = 4096;

// Where the regions of a FAT or exFAT volume lie, in bytes from its start, and what its table looks like.
struct SGeometry {
    uint32_t sectorSize = 0;
    uint32_t clusterSize = 0;
    int width = 0;       // the bits of one link: 12, 16 or 32
    bool exFat = false;  // whose links use all 32 bits, and whose allocation bitmap says what is free
    uint8_t media = 0;
    int64_t tableOffset = 0;  // the table that the file system uses
    int tables = 1;
    bool secondTableActive = false;  // exFAT with two tables: the second table and the second bitmap are in use
    int64_t tableBytes = 0;          // of one table
    int64_t rootBytes = 0;           // of the root folder's own region, which ends where the data begins; 0 on FAT32
    int64_t dataOffset = 0;
    int64_t clusters = 0;
    uint32_t rootCluster = 0;  // 0 on FAT12 and FAT16, whose root folder has a region of its own
    int64_t volumeBytes = 0;
};

// Throws Ntfs::CDamageException for a boot sector whose regions can't be where it says, as on a volume that is damaged
// or no FAT at all.
SGeometry ParseBootSector(Ntfs::CByteView sector);

}  // namespace Fat
