#pragma once

#include <cstdint>

#include "KorvaneLib/analysis/ntfs/format/ByteView.h"

namespace Ntfs {

constexpr uint32_t kMaxSectorSize = 4096;

// The sizes are in bytes and are powers of two.
struct SGeometry {
    uint32_t clusterSize = 0;
    uint32_t recordSize = 0;
    int64_t mftLcn = 0;
};

// Throws CDamageException for values that no NTFS volume has.
SGeometry ParseBootSector(CByteView sector);

}  // namespace Ntfs
