#pragma once

#include "tests/rig/drives/MemoryFileSystem.h"

namespace Rig {

// The boot sector and the MFT of a memory drive, drawn from its files whenever they are read.
//
// The MFT shares its clusters with whatever the layout put there, and its own record has no name, so that no reader
// takes it for a file. A file whose runs overflow its record has no data attribute: readers must ask the file system.
class CSyntheticMft {
public:
    static constexpr uint32_t kRecordSize = 1024;
    static int64_t FirstCluster(uint32_t clusterSize);

    CSyntheticMft(const SDriveInfo& info, std::span<const SMemoryFile> files) : info_(info), files_(files) {}

    // The bytes are zeros on entry.
    void Draw(int64_t offset, std::span<uint8_t> bytes) const;

private:
    SRun Place() const;
    void DrawBootSector(std::span<uint8_t> sector) const;
    void DrawRecord(int64_t number, std::span<uint8_t> record) const;

    const SDriveInfo& info_;
    std::span<const SMemoryFile> files_;
};

}  // namespace Rig
