#include "KorvaneLib/analysis/ntfs/format/BootSector.h"

#include <bit>

#include "KorvaneLib/analysis/ntfs/format/RunList.h"

namespace Ntfs {
namespace {

constexpr size_t kBytesPerSector = 0x0B, kSectorsPerCluster = 0x0D, kMftLcn = 0x30, kClustersPerRecord = 0x40;

constexpr uint32_t kMinSectorSize = 256;
constexpr uint32_t kMaxClusterSize = 2 * 1024 * 1024;
constexpr uint32_t kMinRecordSize = 512, kMaxRecordSize = 64 * 1024;
constexpr uint8_t kSignBit = 0x80;

// Sizes that don't fit their byte are stored as the negated exponent of a power of two.
uint64_t PowerOfTwo(uint8_t negatedExponent) {
    const int exponent = 256 - negatedExponent;
    Require(exponent < 32, "a size in the boot sector is out of range");
    return uint64_t{1} << exponent;
}

uint32_t CheckedSize(uint64_t size, uint32_t least, uint32_t most) {
    Require(std::has_single_bit(size) && size >= least && size <= most, "the boot sector holds an impossible size");
    return static_cast<uint32_t>(size);
}

}  // namespace

SGeometry ParseBootSector(CByteView sector) {
    const uint32_t sectorSize = CheckedSize(sector.U16(kBytesPerSector), kMinSectorSize, kMaxSectorSize);

    const uint8_t sectors = sector.U8(kSectorsPerCluster);
    const uint64_t clusterSize = sectorSize * (sectors > kSignBit ? PowerOfTwo(sectors) : sectors);

    const uint8_t clusters = sector.U8(kClustersPerRecord);
    const uint64_t recordSize = clusters >= kSignBit ? PowerOfTwo(clusters) : clusters * clusterSize;

    const uint64_t mftLcn = sector.U64(kMftLcn);
    Require(mftLcn < kMaxClusters, "the MFT lies outside any volume");

    return {.clusterSize = CheckedSize(clusterSize, sectorSize, kMaxClusterSize),
            .recordSize = CheckedSize(recordSize, kMinRecordSize, kMaxRecordSize),
            .mftLcn = static_cast<int64_t>(mftLcn)};
}

}  // namespace Ntfs
