#include "KorvaneLib/volume/VolumeManager.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/ThreadMethodMarshaler.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/Error.h"

namespace {

void RefreshVolumeFreeSpace(CVolume& volume) {
    ULARGE_INTEGER available{}, total{}, free{};
    if (::GetDiskFreeSpaceExW(GetRootPath(volume.GetLetter()).c_str(), &available, &total, &free))
        volume.SetFreeSpace(static_cast<int64_t>(free.QuadPart));
}

void RefreshVolumeProperties(CVolume& volume) {
    SVolumeProperties properties = volume.GetProperties();
    const int64_t knownFreeBytes = properties.freeBytes;
    ReadVolumeDetails(properties);
    if (properties.freeBytes == kFreeBytesUnknown)
        properties.freeBytes = knownFreeBytes;
    volume.SetProperties(properties);
}

// So that the drive map can show a volume before its first operation.
void InitializeIfFormatted(CVolume& volume) {
    const SVolumeProperties properties = volume.GetProperties();
    if (properties.size == 0 || properties.fileSystem == L"Unknown")
        return;
    try {
        volume.Initialize();
    } catch (const CAtlException&) {
        // The first operation tries again, and reports the failure.
    }
}

}  // namespace

// Runs an action on the marshaler's thread whenever files below a root come, go or change their size.
class CVolumeManager::ChangeNotificationOwner {
public:
    ChangeNotificationOwner(CThreadMethodMarshaler& marshaler, const std::wstring& root, std::function<void()> action)
        : marshaler_(marshaler),
          handle_(std::make_shared<Handle>(::FindFirstChangeNotificationW(root.c_str(), TRUE, kChanges))) {
        if (!*handle_) {
            LOG(1, L"Registering notification for \"%s\" failed with error code: %d", root, ::GetLastError());
            return;
        }
        LOG(1, L"Registered notification for \"%s\", handle: 0x%08x", root, handle_->Get());
        // The action shares the handle, since it may still be running when this object goes.
        marshaler.AddWaitHandle(handle_->Get(), [&marshaler, handle = handle_, action = std::move(action)] {
            // Armed first, so that a change during the action isn't missed. A handle that can't be stays signalled.
            if (!::FindNextChangeNotification(handle->Get()))
                marshaler.RemoveWaitHandle(handle->Get());
            action();
        });
    }

    ~ChangeNotificationOwner() {
        if (!*handle_)
            return;
        marshaler_.RemoveWaitHandle(handle_->Get());
        LOG(1, L"Unregistered notification for handle: 0x%08x", handle_->Get());
    }

private:
    static constexpr DWORD kChanges =
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE;

    static void Close(HANDLE handle) { ::FindCloseChangeNotification(handle); }
    using Handle = UniqueHandle<HANDLE, Close, ENoHandle::InvalidHandleValue>;

    CThreadMethodMarshaler& marshaler_;
    std::shared_ptr<Handle> handle_;
};

CVolumeManager::CVolumeManager()
    : workMarshaler_(std::make_unique<CThreadMethodMarshaler>()),
      notificationMarshaler_(std::make_unique<CThreadMethodMarshaler>()) {}

CVolumeManager::~CVolumeManager() {
    Shutdown();
}

void CVolumeManager::Initialize() {
    LOG_SCOPE();
    CVolumeManagerBase::Initialize();
    connections_ += VolumeAddedSignal.Connect(std::bind_front(&CVolumeManager::OnVolumeAdded, this));
    connections_ += VolumeRemovedSignal.Connect([this](wchar_t letter, const auto&) { OnVolumeRemoved(letter); });
    QueueRebuildVolumesMap(kAllDrives, 0);
}

void CVolumeManager::OnDeviceChange(WPARAM event, const DEV_BROADCAST_HDR* header) {
    // Other events pass something else than a header.
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        return;
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return;
    const auto& drives = *reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header);
    if (event == DBT_DEVICEARRIVAL) {
        LOG(1, L"DBT_DEVICEARRIVAL event, mask: 0x%08x, flags: 0x%08x.", drives.dbcv_unitmask, drives.dbcv_flags);
        QueueRebuildVolumesMap(drives.dbcv_unitmask, 0);
    } else {
        LOG(1, L"DBT_DEVICEREMOVECOMPLETE event, mask: 0x%08x, flags: 0x%08x.", drives.dbcv_unitmask,
            drives.dbcv_flags);
        QueueRebuildVolumesMap(0, drives.dbcv_unitmask);
    }
}

void CVolumeManager::QueueRebuildVolumesMap(DriveMask arrivalMask, DriveMask removalMask) {
    workMarshaler_->QueueMethod([=, this] { RebuildVolumesMap(arrivalMask, removalMask); });
}

void CVolumeManager::Shutdown() {
    workMarshaler_->Shutdown();
    {
        const std::lock_guard lock(notificationLock_);
        notificationOwners_.clear();
    }
    notificationMarshaler_->Shutdown();
}

void CVolumeManager::OnVolumeAdded(wchar_t letter, const std::shared_ptr<CVolume>& volume) {
    if (IsFloppyDrive(letter, volume->GetProperties().driveType)) {
        LOG(1, L"Volume %C: is a floppy drive. Change notification not registered.", letter);
        return;
    }
    const std::lock_guard lock(notificationLock_);
    notificationOwners_[letter] = std::make_unique<ChangeNotificationOwner>(
        *notificationMarshaler_, GetRootPath(letter), [volume] { RefreshVolumeFreeSpace(*volume); });
    RefreshVolumeProperties(*volume);
    InitializeIfFormatted(*volume);
}

void CVolumeManager::OnVolumeRemoved(wchar_t letter) {
    const std::lock_guard lock(notificationLock_);
    notificationOwners_.erase(letter);
}
