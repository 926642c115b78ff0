#pragma once

#include <cstdint>
#include <span>

#include "KorvaneLib/analysis/fat/FatBootSector.h"

namespace Fat {

// The sectors of the main boot region, the last of which repeats its checksum.
constexpr int64_t kExFatBootRegionSectors = 12;

// Whether the boot sector names exFAT, whose geometry lies elsewhere than a FAT's.
bool IsExFatBootSector(Ntfs::CByteView sector);

// The geometry of an exFAT volume, with the table that the file system uses. The root folder's cluster is rootCluster.
// Throws Ntfs::CDamageException for one whose regions can't be where it says.
SGeometry ParseExFatBootSector(Ntfs::CByteView sector);

// The checksum of the boot region's first eleven sectors, which skips the volume's flags and its share in use, as those
// change while the volume is mounted.
uint32_t ExFatBootChecksum(std::span<const uint8_t> region, uint32_t sectorSize);

// Throws Ntfs::CDamageException when a sector of the region doesn't repeat the checksum of the sectors before it.
void CheckExFatBootRegion(std::span<const uint8_t> region, uint32_t sectorSize);

}  // namespace Fat
