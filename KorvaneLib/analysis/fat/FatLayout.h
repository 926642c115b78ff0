#pragma once

#include <memory>

#include "KorvaneLib/analysis/fat/VolumeLayout.h"

namespace Fat {

// Reads the table that the file system uses of a FAT12, FAT16 or FAT32 volume, whose chains say where every file lies
// and whose free links say what is free.
std::unique_ptr<CVolumeLayout> ReadFatLayout(const CVolume& volume, const SGeometry& geometry);

// The bytes of the table that the file system uses, as far as the links of the clusters reach.
std::vector<uint8_t> ReadTable(const CVolume& volume, const SGeometry& geometry);

}  // namespace Fat
