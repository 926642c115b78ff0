#include "KorvaneGUI/shell/operations/VolumeNavigator.h"

#include <utility>

#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeManagerBase.h"

// A slot for any thread that calls `slot` there, if the letter is the current one at that moment.
template <typename Slot>
auto CVolumeNavigator::IfCurrent(wchar_t letter, Slot slot) const {
    return [this, letter, slot = std::move(slot)](const auto&... arguments) {
        if (letter == currentLetter_)
            slot(arguments...);
    };
}

// A slot for any thread that has the signal raised on the window thread.
template <typename... Args>
auto CVolumeNavigator::Forwarded(const Signal<Args...>& signal) const {
    return Dispatched(dispatcher_, std::cref(signal));
}

CVolumeNavigator::CVolumeNavigator() : driveMap_(std::make_unique<CDriveMap>()) {
    LOG_SCOPE();
}

CVolumeNavigator::~CVolumeNavigator() {
    LOG_SCOPE();
    Shutdown();
}

void CVolumeNavigator::Initialize(Dispatcher dispatcher, std::shared_ptr<CVolumeManagerBase> volumeManager) {
    LOG_SCOPE();
    dispatcher_ = std::move(dispatcher);
    volumeManager_ = std::move(volumeManager);
    ConnectToDriveMap();
    ConnectToScheduler();
    connections_ += volumeManager_->VolumeAddedSignal.Connect(
        Dispatched(dispatcher_, std::bind_front(&CVolumeNavigator::OnVolumeAdded, this)));
    connections_ += volumeManager_->VolumeRemovedSignal.Connect(
        Dispatched(dispatcher_, [this](wchar_t letter, const auto&) { DisconnectFromVolumeSignals(letter); }));
    for (const auto& [letter, volume] : GetVolumes())
        ConnectToVolumeSignals(letter, volume);
    VolumesChangedSignal();
}

void CVolumeNavigator::Shutdown() {
    LOG_SCOPE();
    scheduler_.Shutdown();
    driveMap_->Shutdown();
}

void CVolumeNavigator::SelectVolume(wchar_t letter) {
    const auto volume = GetVolume(letter);
    if (volume == currentVolume_)
        return;
    // The manager hands a volume out before the news of its arrival has come through the queue, and an operation
    // started on it in the meantime would report to nobody.
    if (volume)
        ConnectToVolumeSignals(volume->GetLetter(), volume);
    {
        const std::lock_guard guard(currentVolumeLock_);
        currentVolume_ = volume;
    }
    const wchar_t current = volume ? volume->GetLetter() : 0;
    const wchar_t previous = currentLetter_.exchange(current);
    LOG(1, L"New volume selected: %s.", volume ? Format(L"%c:", current) : std::wstring(L"none"));
    CurrentVolumeChangedSignal(current, volume, previous);
}

std::shared_ptr<CVolume> CVolumeNavigator::GetCurrentVolume() const {
    const std::lock_guard guard(currentVolumeLock_);
    return currentVolume_;
}

std::shared_ptr<CVolume> CVolumeNavigator::GetVolume(wchar_t letter) const {
    return volumeManager_->GetVolume(letter);
}

VolumesMap CVolumeNavigator::GetVolumes() const {
    return volumeManager_->GetVolumes();
}

void CVolumeNavigator::ExecuteLongTask(LongTask task) {
    scheduler_.QueueMethod(std::move(task));
}

// Connected before any form is, so that the map has the new volume by the time they hear of it.
void CVolumeNavigator::ConnectToDriveMap() {
    connections_ += CurrentVolumeChangedSignal.Connect(
        [this](wchar_t letter, const auto& volume, wchar_t) { driveMap_->SetVolume(letter, volume); });
    connections_ += driveMap_->BlocksUpdatedSignal.Connect([this](wchar_t letter) {
        if (letter == currentLetter_)
            Forwarded(DriveMapUpdatedSignal)(letter);
    });
}

void CVolumeNavigator::ConnectToScheduler() {
    connections_ += scheduler_.started.Connect(Forwarded(LongTaskStartedSignal));
    connections_ += scheduler_.finished.Connect(Forwarded(LongTaskFinishedSignal));
    connections_ += scheduler_.aborting.Connect(Forwarded(LongTaskAbortingSignal));
    connections_ += scheduler_.paused.Connect(Forwarded(LongTaskPausedSignal));
    connections_ += LongTaskStartedSignal.Connect([this] { SetLongTaskRunning(true); });
    connections_ += LongTaskFinishedSignal.Connect([this](HRESULT) { SetLongTaskRunning(false); });
}

void CVolumeNavigator::SetLongTaskRunning(bool running) {
    longTaskRunning_ = running;
    driveMap_->SetThrottle(running);
    if (!running)
        driveMap_->ForgetMoves();
}

void CVolumeNavigator::ConnectToVolumeSignals(wchar_t letter, const std::shared_ptr<CVolume>& volume) {
    if (volumeConnections_.contains(letter)) {
        LOG(1, L"Signals already connected to volume %c:.", letter);
        return;
    }
    LOG(1, L"Connecting to volume %c: signals.", letter);
    CConnections& connections = volumeConnections_[letter];
    const auto whileCurrent = [&](auto& source, auto slot) { connections += source.Connect(IfCurrent(letter, slot)); };
    const auto withLetter = [&](const auto& signal) { return std::bind_front(Forwarded(signal), letter); };

    whileCurrent(volume->VolumeMapChangedSignal, [this](int64_t, int64_t) { driveMap_->Update(); });
    whileCurrent(volume->MoveStartedSignal,
                 [this, letter](const SClusterMove& move) { driveMap_->OnFragmentsChanged(letter, move); });
    whileCurrent(volume->MoveFinishedSignal,
                 [this, letter](int32_t moveId) { driveMap_->OnFileChanged(letter, moveId); });
    // Heard on the thread of the run, as it begins to sit out a pause and as it goes on.
    whileCurrent(volume->StatusChangedSignal, [this](const std::shared_ptr<IStatus>& status) {
        driveMap_->ShowMoves(status->GetState() != EOperationState::Paused);
    });

    whileCurrent(volume->FragmentedFilesUpdatedSignal, withLetter(FragmentedFilesUpdatedSignal));
    whileCurrent(volume->FragmentedFilesClearedSignal, withLetter(FragmentedFilesClearedSignal));
    whileCurrent(volume->FragmentedFilesChangedSignal, withLetter(FragmentedFilesChangedSignal));
    whileCurrent(volume->FileListInfoSignal, withLetter(FileListInfoSignal));
    whileCurrent(volume->FileFragmentsChangedSignal, withLetter(FileFragmentsChangedSignal));

    connections += volume->StatusChangedSignal.Connect(withLetter(StatusChangedSignal));
    connections +=
        volume->PropertiesChangedSignal.Connect(std::bind_front(withLetter(PropertiesChangedSignal), volume));
}

void CVolumeNavigator::OnVolumeAdded(wchar_t letter, const std::shared_ptr<CVolume>& volume) {
    ConnectToVolumeSignals(letter, volume);
    VolumesChangedSignal();
}

void CVolumeNavigator::DisconnectFromVolumeSignals(wchar_t letter) {
    LOG(1, L"Disconnecting from volume %c: signals.", letter);
    volumeConnections_.erase(letter);
    VolumesChangedSignal();
    driveMap_->OnVolumeRemoved(letter);
    if (letter == currentLetter_)
        SelectVolume(0);
}
