#pragma once

#include <memory>

#include "KorvaneLib/analysis/fat/VolumeLayout.h"

namespace Fat {

// Reads the table and the allocation bitmap of an exFAT volume. Its files' entry sets say where each begins and
// whether its clusters follow each other without links; the bitmap, not the table, says what is free.
std::unique_ptr<CVolumeLayout> ReadExFatLayout(const CVolume& volume, const SGeometry& geometry);

}  // namespace Fat
