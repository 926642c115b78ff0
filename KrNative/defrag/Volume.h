#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KrNative/system/File.h"

namespace Native {

// Paths and volume names begin with "\??\" and go on with the drive letter.
constexpr std::wstring_view kPathPrefix = L"\\??\\";

// The clusters from start up to, but without, end.
struct SClusterRange {
    int64_t start = 0;
    int64_t end = 0;

    int64_t Length() const { return end - start; }
};

// An NTFS volume; no other kind can be initialized, nor one whose bitmap shows its own metadata as free: such a
// bitmap has lost track of what is in use, and a move trusted to it could overwrite the file system itself.
class CVolume {
public:
    // The name is as in "\??\C:". Gives the status of the first step that failed, and kStatusFileCorrupt for a
    // bitmap that shows the metadata as free.
    NTSTATUS Initialize(const std::wstring& name);

    const std::wstring& Name() const { return name_; }
    wchar_t Letter() const { return name_[kPathPrefix.size()]; }
    const CFile& Device() const { return device_; }
    int64_t TotalClusters() const { return totalClusters_; }
    // The MFT zone, where no file is to lie.
    const SClusterRange& ReservedZone() const { return reservedZone_; }
    // The clusters of the file system's own files, which are never free whatever the bitmap says.
    const std::vector<SClusterRange>& Metadata() const { return metadata_; }

private:
    NTSTATUS Open();
    NTSTATUS CountClusters();
    NTSTATUS GetVolumeInfo();
    NTSTATUS LocateMetadata();
    NTSTATUS CheckMetadataInUse() const;

    std::wstring name_;
    CFile device_;
    int64_t totalClusters_ = 0;
    SClusterRange reservedZone_;
    std::vector<SClusterRange> metadata_;
};

NTSTATUS FlushBuffers(const CVolume& volume);

}  // namespace Native
