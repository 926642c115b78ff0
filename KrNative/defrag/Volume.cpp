#include "KrNative/defrag/Volume.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>

#include "KrNative/defrag/FileFragments.h"
#include "KrNative/defrag/VolumeBitmapCache.h"
#include "KrNative/system/DeviceError.h"
#include "KrNative/system/Logger.h"

namespace Native {
namespace {

constexpr SOpenMode kOpenForControls{FILE_READ_DATA, kShareReadWrite | FILE_SHARE_DELETE};
constexpr SOpenMode kOpenForLocating{FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareReadWrite | FILE_SHARE_DELETE};

constexpr const wchar_t* kMetadataFiles[] = {L"$MFT", L"$MFTMirr", L"$Boot", L"$Bitmap", L"$LogFile"};
constexpr SOpenMode kOpenForFlushing{GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, kShareReadWrite, FILE_OPEN,
                                     FILE_SYNCHRONOUS_IO_NONALERT};

enum class EHardErrors : ULONG { Hidden, Shown };

NTSTATUS SetHardErrorMode(EHardErrors mode) {
    const NTSTATUS status =
        ::NtSetInformationProcess(CurrentProcess(), ProcessDefaultHardErrorMode, &mode, sizeof mode);
    if (!NT_SUCCESS(status)) {
        LOG_AS("FlushBuffers", 1,
               "NtSetInformationProcess (ProcessDefaultHardErrorMode/%s) failed with error code 0x%x",
               mode == EHardErrors::Hidden ? "NOERROR" : "DEFAULT", status);
    }
    return status;
}

NTSTATUS OpenAndFlush(const std::wstring& name) {
    CFile device;
    NTSTATUS status = device.Open(name, kOpenForFlushing);
    if (!NT_SUCCESS(status)) {
        LOG_AS("FlushBuffers", 1, "NtCreateFile failed with error code 0x%x", status);
        return status;
    }
    status = device.Flush();
    if (!NT_SUCCESS(status))
        LOG_AS("FlushBuffers", 1, "NtFlushBuffersFile failed with error code 0x%x (handle: 0x%x)", status,
               device.Get());
    return status;
}

}  // namespace

NTSTATUS CVolume::Initialize(const std::wstring& name) {
    name_ = name;
    metadata_.clear();
    if (const NTSTATUS status = Open(); !NT_SUCCESS(status)) {
        LOG(1, "Failed to open volume %S (0x%x)", name_, status);
        return status;
    }
    if (const NTSTATUS status = GetVolumeInfo(); !NT_SUCCESS(status))
        return status;
    if (const NTSTATUS status = LocateMetadata(); !NT_SUCCESS(status)) {
        LOG(1, "Failed to read where the metadata of volume %S lies (0x%x)", name_, status);
        return status;
    }
    return CheckMetadataInUse();
}

NTSTATUS CVolume::Open() {
    const NTSTATUS status = device_.Open(name_, kOpenForControls);
    return NT_SUCCESS(status) ? CountClusters() : status;
}

// A file that isn't there leaves nothing to check, but one that is there and cannot be read could hold anything.
NTSTATUS CVolume::LocateMetadata() {
    for (const wchar_t* file : kMetadataFiles) {
        CFile metadata;
        SFileFragmentsInfo info;
        if (const NTSTATUS status = metadata.Open(name_ + L"\\" + file, kOpenForLocating); !NT_SUCCESS(status)) {
            if (IsDeviceError(status))
                return status;
            continue;
        }
        if (const NTSTATUS status = GetFileFragments(*this, metadata, info); !NT_SUCCESS(status))
            return status;
        for (const SFragmentRun& fragment : info.fragments)
            metadata_.push_back({fragment.start, fragment.End()});
    }
    return kStatusSuccess;
}

NTSTATUS CVolume::CheckMetadataInUse() const {
    CVolumeBitmapCache bitmap(*this, EReserved::AsReported);
    for (const SClusterRange& range : metadata_) {
        for (int64_t cluster = range.start; cluster < range.end; ++cluster) {
            const bool used = bitmap.IsClusterUsed(cluster);
            if (!NT_SUCCESS(bitmap.Failure())) {
                LOG(1, "Volume %S cannot be checked: its bitmap cannot be read (0x%x)", name_, bitmap.Failure());
                return bitmap.Failure();
            }
            if (!used) {
                LOG(1, "Volume %S is damaged: its bitmap shows cluster %I64d of its metadata as free", name_, cluster);
                return kStatusFileCorrupt;
            }
        }
    }
    return kStatusSuccess;
}

NTSTATUS CVolume::CountClusters() {
    VOLUME_BITMAP_BUFFER bitmap{};
    const NTSTATUS status = device_.Control(FSCTL_GET_VOLUME_BITMAP, Input(int64_t{0}), Output(bitmap));
    totalClusters_ = std::max<int64_t>(bitmap.BitmapSize.QuadPart, 0);
    // A short buffer is the expected answer; any other warning brings no size.
    return status == kStatusBufferOverflow ? kStatusSuccess : status;
}

NTSTATUS CVolume::GetVolumeInfo() {
    LOG(1, "Trying to obtain reserved zones");
    NTFS_VOLUME_DATA_BUFFER data{};
    const NTSTATUS status = device_.Control(FSCTL_GET_NTFS_VOLUME_DATA, {}, Output(data));
    if (!NT_SUCCESS(status)) {
        LOG(1, "Failed to get volume info (code: 0x%x, handle=0x%x)", status, device_.Get());
        return status;
    }
    LOG(1, "MftZone: <%I64d, %I64d)", data.MftZoneStart.QuadPart, data.MftZoneEnd.QuadPart);
    reservedZone_.start = std::clamp<int64_t>(data.MftZoneStart.QuadPart, 0, totalClusters_);
    reservedZone_.end = std::clamp<int64_t>(data.MftZoneEnd.QuadPart, reservedZone_.start, totalClusters_);
    return status;
}

NTSTATUS FlushBuffers(const CVolume& volume) {
    // Nobody could answer a hard error's question this early.
    if (const NTSTATUS status = SetHardErrorMode(EHardErrors::Hidden); !NT_SUCCESS(status))
        return status;
    const NTSTATUS status = OpenAndFlush(volume.Name());
    SetHardErrorMode(EHardErrors::Shown);
    if (NT_SUCCESS(status))
        LOG(1, "Successfully flushed buffer for volume %S", volume.Name());
    return status;
}

}  // namespace Native
