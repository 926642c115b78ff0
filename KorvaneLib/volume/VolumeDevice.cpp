#include "KorvaneLib/volume/VolumeDevice.h"

#include <winioctl.h>

#include <algorithm>
#include <array>
#include <span>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Error.h"

namespace {

constexpr WORD kStatisticsTypeExFat = 3;  // younger than the XP headers
constexpr size_t kMaxMediaTypes = 20;

bool IsFloppyMedium(const DISK_GEOMETRY& geometry) {
    return geometry.MediaType != Unknown && geometry.MediaType != RemovableMedia && geometry.MediaType != FixedMedia;
}

bool QueryPartitionLength(wchar_t letter, int64_t& length) {
    const FileHandle device = OpenVolumeDevice(letter, FILE_READ_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               FILE_FLAG_NO_BUFFERING | FILE_FLAG_BACKUP_SEMANTICS);
    PARTITION_INFORMATION partition{};
    if (!device || QueryDevice(device.Get(), IOCTL_DISK_GET_PARTITION_INFO, partition) != ERROR_SUCCESS)
        return false;
    length = partition.PartitionLength.QuadPart;
    return true;
}

}  // namespace

std::wstring GetDrivePath(wchar_t letter) {
    return {letter, L':'};
}

std::wstring GetRootPath(wchar_t letter) {
    return {letter, L':', L'\\'};
}

std::wstring GetDevicePath(wchar_t letter) {
    return L"\\\\.\\" + GetDrivePath(letter);
}

FileHandle OpenVolumeDevice(wchar_t letter, DWORD access, DWORD sharing, DWORD flags) {
    return FileHandle{
        ::CreateFileW(GetDevicePath(letter).c_str(), access, sharing, nullptr, OPEN_EXISTING, flags, nullptr)};
}

HRESULT GetClustersCount(HANDLE volume, int64_t& clusters) {
    VOLUME_BITMAP_BUFFER reply{};
    const DWORD error = QueryDevice(volume, FSCTL_GET_VOLUME_BITMAP, STARTING_LCN_INPUT_BUFFER{}, reply);
    if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) {
        LOG(1, L"FSCTL_GET_VOLUME_BITMAP for handle 0x%08x failed with error code %d", volume, error);
        return HRESULT_FROM_WIN32(error);
    }
    clusters = reply.BitmapSize.QuadPart;
    return S_OK;
}

bool IsFatVolume(HANDLE volume) {
    FILESYSTEM_STATISTICS statistics{};
    const DWORD error = QueryDevice(volume, FSCTL_FILESYSTEM_GET_STATISTICS, statistics);
    // Without an answer the file system is unknown, and a FAT volume taken for NTFS would fail with no error of its
    // own.
    if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) {
        LOG(1, L"FSCTL_FILESYSTEM_GET_STATISTICS for handle 0x%08x failed with error code %d", volume, error);
        throw CAtlException(HRESULT_FROM_WIN32(error));
    }
    const WORD type = statistics.FileSystemType;
    const bool isFat = type == FILESYSTEM_STATISTICS_TYPE_FAT || type == kStatisticsTypeExFat;
    LOG(1, L"File system type for volume 0x%08x is %s.", volume, isFat ? L"FAT" : L"NTFS");
    return isFat;
}

HRESULT QueryMftZone(HANDLE volume, SClusterRange& zone) {
    NTFS_VOLUME_DATA_BUFFER data{};
    if (const DWORD error = QueryDevice(volume, FSCTL_GET_NTFS_VOLUME_DATA, data))
        return HRESULT_FROM_WIN32(error);
    zone = {data.MftZoneStart.QuadPart, data.MftZoneEnd.QuadPart};
    return S_OK;
}

HRESULT FlushVolume(wchar_t letter) {
    const FileHandle device = OpenVolumeDevice(letter, GENERIC_WRITE, kShareAll);
    return device && ::FlushFileBuffers(device.Get()) ? S_OK : LastErrorResult();
}

bool IsFloppyDrive(wchar_t letter, UINT driveType) {
    if (driveType != DRIVE_REMOVABLE)
        return false;
    const FileHandle device = OpenVolumeDevice(letter, 0, FILE_SHARE_READ);
    std::array<DISK_GEOMETRY, kMaxMediaTypes> reply{};
    DWORD returned = 0;
    if (!device || !::DeviceIoControl(device.Get(), IOCTL_DISK_GET_MEDIA_TYPES, nullptr, 0, reply.data(), sizeof reply,
                                      &returned, nullptr))
        return false;
    const auto media = std::span{reply}.first(returned / sizeof(DISK_GEOMETRY));
    return !media.empty() && std::ranges::all_of(media, IsFloppyMedium);
}

void ReadVolumeDetails(SVolumeProperties& properties) {
    const std::wstring root = GetRootPath(properties.letter);
    ULARGE_INTEGER available{}, total{}, free{};
    if (::GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) {
        properties.freeBytes = static_cast<int64_t>(free.QuadPart);
    } else {
        LOG(1, L"GetDiskFreeSpaceEx for volume %c: failed with error code %d.", properties.letter, ::GetLastError());
        properties.freeBytes = kFreeBytesUnknown;
    }
    if (!QueryPartitionLength(properties.letter, properties.size))
        properties.size = static_cast<int64_t>(total.QuadPart);

    wchar_t label[MAX_PATH + 1]{}, fileSystem[MAX_PATH + 1]{};
    ::GetVolumeInformationW(root.c_str(), label, ARRAYSIZE(label), nullptr, nullptr, nullptr, fileSystem,
                            ARRAYSIZE(fileSystem));
    properties.label = label;
    properties.fileSystem = fileSystem;
}
