#pragma once

#include <cstdint>
#include <optional>

#include "KorvaneLib/analysis/fat/FatTable.h"
#include "KorvaneLib/volume/files/ExtentList.h"

class CVolume;

namespace Fat {

struct SVolumeLayout {
    SGeometry geometry;
    CTable table;
};

// Reads the boot sector and the table that the file system uses straight from the volume. A volume whose boot sector or
// table can't be, or disagrees with what the file system says of its clusters, is thrown as an unrecognized volume; a
// read that fails, as its own HRESULT.
SVolumeLayout ReadVolumeLayout(const CVolume& volume);

// A folder's bytes straight from the volume: those of the root's own region when there are no extents, else those of
// the extents, at most so many.
std::vector<uint8_t> ReadFolderBytes(const CVolume& volume, const SGeometry& geometry, const ExtentList& extents,
                                     int64_t mostBytes);

}  // namespace Fat
