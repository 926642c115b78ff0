#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KorvaneGUI/shell/operations/DefragSchedule.h"
#include "KorvaneGUI/shell/operations/Dispatcher.h"
#include "KorvaneGUI/shell/operations/VolumeOperationScheduler.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/Signal.h"

class CDriveMap;
class CVolume;
class CVolumeManagerBase;
class IFragmentedFileInfo;
class IStatus;
struct FileListInfo;

// The window's view of the volumes: which one is current, the operations on them, and all that they report, raised
// again on the window thread. Forms connect here and never to a volume. Only GetCurrentVolume is for other threads.
class CVolumeNavigator {
public:
    using Files = std::vector<std::shared_ptr<IFragmentedFileInfo>>;

    // The group of the status slots that have to run before the forms' own.
    static constexpr int kBeforeForms = 1;

    CVolumeNavigator();
    ~CVolumeNavigator();

    void Initialize(Dispatcher dispatcher, std::shared_ptr<CVolumeManagerBase> volumeManager);
    // Stops the running task and the drive map's worker, and waits for both.
    void Shutdown();

    // A letter without a volume, such as 0, selects none.
    void SelectVolume(wchar_t letter);
    std::shared_ptr<CVolume> GetCurrentVolume() const;
    wchar_t GetCurrentLetter() const { return currentLetter_; }
    std::shared_ptr<CVolume> GetVolume(wchar_t letter) const;
    std::map<wchar_t, std::shared_ptr<CVolume>> GetVolumes() const;

    void ExecuteLongTask(LongTask task);
    // True from LongTaskStartedSignal until LongTaskFinishedSignal.
    bool IsLongTaskRunning() const { return longTaskRunning_; }

    CDefragSchedule& GetDefragSchedule() { return schedule_; }
    CVolumeOperationScheduler& GetScheduler() { return scheduler_; }
    CDriveMap& GetDriveMap() { return *driveMap_; }
    const Dispatcher& GetDispatcher() const { return dispatcher_; }

    Signal<> VolumesChangedSignal;
    // The new letter (0 for none), its volume, and the previous letter.
    Signal<wchar_t, std::shared_ptr<CVolume>, wchar_t> CurrentVolumeChangedSignal;

    // Of every volume.
    Signal<wchar_t, std::shared_ptr<IStatus>> StatusChangedSignal;
    Signal<wchar_t, std::shared_ptr<CVolume>> PropertiesChangedSignal;

    // Of the volume that was current when it reported.
    Signal<wchar_t> DriveMapUpdatedSignal;
    Signal<wchar_t, std::shared_ptr<const Files>> FragmentedFilesUpdatedSignal;
    Signal<wchar_t> FragmentedFilesClearedSignal;
    Signal<wchar_t> FragmentedFilesChangedSignal;
    Signal<wchar_t, FileListInfo> FileListInfoSignal;
    Signal<wchar_t, std::wstring, int64_t> FileFragmentsChangedSignal;

    Signal<> LongTaskStartedSignal;
    Signal<> LongTaskAbortingSignal;
    Signal<> LongTaskPausedSignal;
    Signal<HRESULT> LongTaskFinishedSignal;

    // Raised by one form for the others.
    Signal<> SelectCurrentVolumeSignal;
    Signal<std::vector<std::shared_ptr<CVolume>>> SelectedVolumesChangedSignal;
    Signal<> SelectedBlockClearedSignal;
    Signal<Files> SelectedBlockFilesSignal;
    Signal<> SelectedBlocksPageClosedSignal;

private:
    void ConnectToScheduler();
    void ConnectToDriveMap();
    void ConnectToVolumeSignals(wchar_t letter, const std::shared_ptr<CVolume>& volume);
    void DisconnectFromVolumeSignals(wchar_t letter);
    void OnVolumeAdded(wchar_t letter, const std::shared_ptr<CVolume>& volume);
    void SetLongTaskRunning(bool running);

    template <typename Slot>
    auto IfCurrent(wchar_t letter, Slot slot) const;
    template <typename... Args>
    auto Forwarded(const Signal<Args...>& signal) const;

    Dispatcher dispatcher_;
    std::shared_ptr<CVolumeManagerBase> volumeManager_;
    CDefragSchedule schedule_;
    bool longTaskRunning_ = false;

    std::atomic<wchar_t> currentLetter_ = 0;
    mutable CCriticalSection currentVolumeLock_;
    std::shared_ptr<CVolume> currentVolume_;

    std::unique_ptr<CDriveMap> driveMap_;
    CVolumeOperationScheduler scheduler_;
    std::map<wchar_t, CConnections> volumeConnections_;
    CConnections connections_;
};
