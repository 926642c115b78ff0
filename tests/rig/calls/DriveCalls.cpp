#include <algorithm>

#include "WinKit/Format.h"
#include "tests/rig/StandIn.h"
#include "tests/rig/system/Handles.h"
#include "tests/rig/system/MountTable.h"
#include "tests/rig/system/Place.h"

namespace Rig {
namespace {

// A null root stands for the current drive.
std::shared_ptr<CMount> MountAt(const wchar_t* root) {
    return Locate(root ? root : L"\\").mount;
}

SDriveInfo FormattedInfo(CMount& mount) {
    SDriveInfo info = mount.ServeInfo();
    RefuseIf(info.fileSystem.empty(), ERROR_UNRECOGNIZED_VOLUME);
    return info;
}

template <typename T>
void StoreIfWanted(T* target, std::type_identity_t<T> value) {
    if (target)
        *target = value;
}

// Returns the number of characters stored, the terminator included.
DWORD StoreText(const std::wstring& text, wchar_t* buffer, DWORD capacity) {
    if (!buffer)
        return 0;
    RefuseIf(text.size() >= capacity, ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(std::copy_n(text.c_str(), text.size() + 1, buffer) - buffer);
}

ULARGE_INTEGER BytesOf(const SDriveInfo& info, int64_t clusters) {
    return {.QuadPart = static_cast<ULONGLONG>(clusters * info.clusterSize)};
}

}  // namespace

STAND_IN(DWORD, GetLogicalDrives, ()) {
    // A program that has asked which drives there are is the one to be told when that changes.
    AnnounceDeviceChanges();
    return MountedLetters() | ::GetLogicalDrives();
}

STAND_IN(DWORD, GetLogicalDriveStringsW, (DWORD capacity, wchar_t* buffer)) {
    const DWORD letters = StandInGetLogicalDrives();
    std::wstring roots;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        if (letters >> (letter - L'A') & 1)
            roots += {letter, L':', L'\\', L'\0'};
    }
    return roots.size() < capacity ? StoreText(roots, buffer, capacity) - 1 : static_cast<DWORD>(roots.size() + 1);
}

STAND_IN(UINT, GetDriveTypeW, (const wchar_t* root)) {
    const auto mount = MountAt(root);
    return mount ? mount->Device().type : ::GetDriveTypeW(root);
}

STAND_IN(DWORD, QueryDosDeviceW, (const wchar_t* name, wchar_t* target, DWORD capacity)) {
    const auto mount = name && name[0] && std::wstring_view(name + 1) == L":" ? FindMount(name[0]) : nullptr;
    if (!mount)
        return ::QueryDosDeviceW(name, target, capacity);
    const std::wstring device = mount->Device().substituted
                                    ? L"\\??\\C:\\substituted"
                                    : Format(L"\\Device\\HarddiskVolume%d", mount->Letter() - L'A');
    return OrFailWith(DWORD{0}, [&] { return StoreText(device + L'\0', target, capacity); });
}

STAND_IN(BOOL, GetVolumeNameForVolumeMountPointW, (const wchar_t* root, wchar_t* name, DWORD capacity)) {
    const auto mount = MountAt(root);
    if (!mount)
        return ::GetVolumeNameForVolumeMountPointW(root, name, capacity);
    return OrFalse(
        [&] { StoreText(Format(L"\\\\?\\Volume{00000000-0000-0000-0000-%012x}\\", mount->Letter()), name, capacity); });
}

STAND_IN(BOOL, GetDiskFreeSpaceW,
         (const wchar_t* root, DWORD* sectorsPerCluster, DWORD* sectorSize, DWORD* freeClusters, DWORD* clusters)) {
    const auto mount = MountAt(root);
    if (!mount)
        return ::GetDiskFreeSpaceW(root, sectorsPerCluster, sectorSize, freeClusters, clusters);
    return OrFalse([&] {
        const SDriveInfo info = FormattedInfo(*mount);
        StoreIfWanted(sectorsPerCluster, info.clusterSize / info.sectorSize);
        StoreIfWanted(sectorSize, info.sectorSize);
        StoreIfWanted(freeClusters, static_cast<DWORD>(info.freeClusters));
        StoreIfWanted(clusters, static_cast<DWORD>(info.clusters));
    });
}

STAND_IN(BOOL, GetDiskFreeSpaceExW,
         (const wchar_t* folder, ULARGE_INTEGER* available, ULARGE_INTEGER* total, ULARGE_INTEGER* free)) {
    const auto mount = MountAt(folder);
    if (!mount)
        return ::GetDiskFreeSpaceExW(folder, available, total, free);
    return OrFalse([&] {
        const SDriveInfo info = FormattedInfo(*mount);
        StoreIfWanted(available, BytesOf(info, info.freeClusters));
        StoreIfWanted(total, BytesOf(info, info.clusters));
        StoreIfWanted(free, BytesOf(info, info.freeClusters));
    });
}

STAND_IN(BOOL, GetVolumeInformationW,
         (const wchar_t* root, wchar_t* label, DWORD labelCapacity, DWORD* serial, DWORD* longestName, DWORD* features,
          wchar_t* fileSystem, DWORD fileSystemCapacity)) {
    const auto mount = MountAt(root);
    if (!mount) {
        return ::GetVolumeInformationW(root, label, labelCapacity, serial, longestName, features, fileSystem,
                                       fileSystemCapacity);
    }
    return OrFalse([&] {
        constexpr DWORD kLongestName = 255;
        constexpr DWORD kFatFeatures = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
        constexpr DWORD kNtfsFeatures = kFatFeatures | FILE_NAMED_STREAMS | FILE_SUPPORTS_SPARSE_FILES;
        const SDriveInfo info = FormattedInfo(*mount);
        StoreText(info.label, label, labelCapacity);
        StoreText(info.fileSystem, fileSystem, fileSystemCapacity);
        StoreIfWanted(serial, mount->Letter());
        StoreIfWanted(longestName, kLongestName);
        StoreIfWanted(features, info.IsFat() ? kFatFeatures : kNtfsFeatures);
    });
}

}  // namespace Rig
