#pragma once

#include <algorithm>
#include <cstdint>

#include "KorvaneLib/volume/VolumeProperties.h"

// The share of a drive's used space that its fragmented files take. A sparse or compressed file counts with its whole
// size, which can be more than the drive holds.
inline double GetFragmentedPercent(int64_t fragmentedBytes, const SVolumeProperties& drive) {
    const int64_t used = drive.size - drive.freeBytes;
    return used <= 0 ? 0 : std::min(100.0, 100.0 * fragmentedBytes / used);
}
