#include "tests/rig/system/FolderDrive.h"

#include <algorithm>

#include "WinKit/Format.h"
#include "WinKit/Handle.h"
#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

// Wine's files and the programs under test take no room on the system drive.
bool IsInstallation(const std::wstring& path) {
    return path == L"\\\\?\\C:\\windows" || path == L"\\\\?\\C:\\Korvane";
}

}  // namespace

CFolderDrive::CFolderDrive(wchar_t letter, int64_t bytes) : COpaqueDrive(ERROR_INVALID_FUNCTION), letter_(letter) {
    info_ = {.fileSystem = L"NTFS", .partitionBytes = bytes};
    info_.clusters = bytes / info_.clusterSize;
}

SDriveInfo CFolderDrive::Info() {
    const int64_t used = ClustersIn(Format(L"\\\\?\\%c:", letter_));
    info_.freeClusters = std::max<int64_t>(info_.clusters - used, 0);
    return info_;
}

void CFolderDrive::Grow(int64_t size, int64_t newSize) {
    const int64_t clusters = DivideRoundingUp(newSize, info_.clusterSize) - DivideRoundingUp(size, info_.clusterSize);
    if (clusters <= 0)
        return;
    // Deletions go unnoticed, so the files are counted afresh before the answer is no.
    RefuseIf(clusters > info_.freeClusters && clusters > Info().freeClusters, ERROR_DISK_FULL);
    info_.freeClusters -= clusters;
}

int64_t CFolderDrive::ClustersIn(const std::wstring& folder) const {
    WIN32_FIND_DATAW entry;
    const FindHandle search{::FindFirstFileW((folder + L"\\*").c_str(), &entry)};
    int64_t clusters = 0;
    for (bool found = !!search; found; found = ::FindNextFileW(search.Get(), &entry)) {
        const std::wstring name = entry.cFileName;
        const std::wstring path = folder + L'\\' + name;
        if (name == L"." || name == L".." || entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            clusters += DivideRoundingUp(int64_t{entry.nFileSizeHigh} << 32 | entry.nFileSizeLow, info_.clusterSize);
        else if (!IsInstallation(path))
            clusters += ClustersIn(path);
    }
    return clusters;
}

}  // namespace Rig
