#pragma once

#include <windows.h>
#include <dbt.h>

#include <map>
#include <memory>

#include "KorvaneLib/volume/VolumeManagerBase.h"

class CThreadMethodMarshaler;

// The window's volume manager: it probes drives on a worker, follows their arrival and removal, and keeps their free
// space current. Its signals are raised on that worker.
class CVolumeManager : public CVolumeManagerBase {
public:
    CVolumeManager();
    ~CVolumeManager() override;

    // Returns at once; the volumes come through VolumeAddedSignal.
    void Initialize() override;

    // For WM_DEVICECHANGE. The header may be null.
    void OnDeviceChange(WPARAM event, const DEV_BROADCAST_HDR* header);

    void QueueRebuildVolumesMap(DriveMask arrivalMask, DriveMask removalMask);

    // Ends both workers. Calling it again does nothing.
    void Shutdown();

private:
    class ChangeNotificationOwner;

    void OnVolumeAdded(wchar_t letter, const std::shared_ptr<CVolume>& volume);
    void OnVolumeRemoved(wchar_t letter);

    std::unique_ptr<CThreadMethodMarshaler> workMarshaler_;
    std::unique_ptr<CThreadMethodMarshaler> notificationMarshaler_;
    CCriticalSection notificationLock_;
    std::map<wchar_t, std::unique_ptr<ChangeNotificationOwner>> notificationOwners_;
    CConnections connections_;
};
