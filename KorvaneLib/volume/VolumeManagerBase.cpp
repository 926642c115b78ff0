#include "KorvaneLib/volume/VolumeManagerBase.h"

#include <mutex>
#include <string>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/system/System.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/Text.h"

namespace {

std::wstring LettersFromMask(DriveMask mask) {
    std::wstring letters;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter, mask >>= 1) {
        if (mask & 1)
            letters += letter;
    }
    return letters;
}

// A letter made with SUBST stands for a path instead of a device.
bool IsSubstituted(wchar_t letter) {
    wchar_t target[MAX_PATH]{};
    return ::QueryDosDeviceW(GetDrivePath(letter).c_str(), target, ARRAYSIZE(target)) != 0 &&
           !ToLower(target).starts_with(L"\\device\\");
}

bool IsSupportedDriveType(UINT type) {
    return type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

}  // namespace

CVolumeManagerBase::CVolumeManagerBase() {
    LOG_SCOPE();
}

CVolumeManagerBase::~CVolumeManagerBase() {
    LOG_SCOPE();
}

void CVolumeManagerBase::Initialize() {
    EnablePrivileges({{SE_BACKUP_NAME, L"SE_BACKUP_NAME"}, {SE_RESTORE_NAME, L"SE_RESTORE_NAME"}},
                     {"CVolumeManagerBase::Initialize", "CVolumeManagerBase::SetPrivilege"});
    ::SetErrorMode(SEM_FAILCRITICALERRORS);
}

void CVolumeManagerBase::RebuildVolumesMap(DriveMask arrivalMask, DriveMask removalMask) {
    const DriveMask drives = ::GetLogicalDrives();
    LOG(1, L"Logical drives mask: 0x%08x, arrival mask: 0x%08x, removal mask: 0x%08x.", drives, arrivalMask,
        removalMask);
    for (const wchar_t letter : LettersFromMask(removalMask))
        RemoveVolume(letter);
    for (const wchar_t letter : LettersFromMask(arrivalMask & drives))
        UpdateVolume(letter);
}

std::shared_ptr<CVolume> CVolumeManagerBase::GetVolume(wchar_t letter) const {
    const std::lock_guard lock(lock_);
    const auto found = volumes_.find(ToUpper(letter));
    return found == volumes_.end() ? nullptr : found->second;
}

VolumesMap CVolumeManagerBase::GetVolumes() const {
    const std::lock_guard lock(lock_);
    return volumes_;
}

std::optional<SVolumeProperties> CVolumeManagerBase::GetBasicVolumeInfo(wchar_t letter) {
    if (IsSubstituted(letter)) {
        LOG(1, L"Volume %c: is not a physical volume.", letter);
        return std::nullopt;
    }
    SVolumeProperties properties{.letter = letter, .driveType = ::GetDriveTypeW(GetRootPath(letter).c_str())};
    if (!IsSupportedDriveType(properties.driveType)) {
        LOG(1, L"Unsupported drive type %d for volume %c:\n", properties.driveType, letter);
        return std::nullopt;
    }
    // Asking a floppy drive would start its motor and take seconds.
    if (!IsFloppyDrive(letter, properties.driveType))
        ReadVolumeDetails(properties);
    return properties;
}

void CVolumeManagerBase::UpdateVolume(wchar_t letter) {
    LOG(1, L"Start update for volume %c:.", letter);
    if (const auto properties = GetBasicVolumeInfo(letter))
        AddOrRefreshVolume(*properties);
    else
        RemoveVolume(letter);
    LOG(1, L"Finish update for bvi %c:.", letter);
}

void CVolumeManagerBase::AddOrRefreshVolume(const SVolumeProperties& properties) {
    constexpr const char* kLogFunction = "CVolumeManagerBase::UpdateVolume";
    const std::lock_guard lock(lock_);
    if (const auto known = GetVolume(properties.letter))
        return known->SetProperties(properties);

    const auto volume = std::make_shared<CVolume>(properties);
    volumes_.emplace(properties.letter, volume);
    LOG(1, L"Volume: %c:, size: %I64d, free: %I64d, fs: %s, name: \"%s\".", properties.letter, properties.size,
        properties.freeBytes, properties.fileSystem, properties.label);
    VolumeAddedSignal(properties.letter, volume);
}

void CVolumeManagerBase::RemoveVolume(wchar_t letter) {
    const std::lock_guard lock(lock_);
    if (const auto removed = volumes_.extract(letter)) {
        LOG(1, L"Volume %c: was removed.\n", letter);
        VolumeRemovedSignal(letter, removed.mapped());
    }
}
