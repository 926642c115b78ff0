#pragma once

#include "tests/rig/drives/OpaqueDrive.h"

namespace Rig {

// A folder of the host, whose files Wine serves. The rig gives it a size, so that filling it spares the host's disk.
class CFolderDrive : public COpaqueDrive {
public:
    CFolderDrive(wchar_t letter, int64_t bytes);

    SDriveInfo Info() override;
    // Takes the room for a file to grow from one size to another, or refuses because the disk is full.
    void Grow(int64_t size, int64_t newSize);

private:
    int64_t ClustersIn(const std::wstring& folder) const;

    const wchar_t letter_;
};

}  // namespace Rig
