#pragma once

#include "tests/rig/drives/MemoryFileSystem.h"

namespace Rig {

// The boot sector and the table of a FAT32 memory drive, drawn from its files whenever they are read.
//
// They lie before the drive's first cluster, in bytes that its partition doesn't count, so that the drive's sizes stay
// those of its clusters. Clusters that no file holds but that are in use are chains of one cluster.
class CSyntheticFat {
public:
    CSyntheticFat(const SDriveInfo& info, std::span<const SMemoryFile> files, const Bytes& bitmap)
        : info_(info), files_(files), bitmap_(bitmap) {}

    // The bytes are zeros on entry.
    void Draw(int64_t offset, std::span<uint8_t> bytes) const;

private:
    int64_t TableSectors() const;
    void DrawBootSector(std::span<uint8_t> sector) const;
    std::vector<uint32_t> Links() const;

    const SDriveInfo& info_;
    std::span<const SMemoryFile> files_;
    const Bytes& bitmap_;
};

}  // namespace Rig
