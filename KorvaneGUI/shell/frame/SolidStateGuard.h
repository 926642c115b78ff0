#pragma once

#include <atomic>
#include <memory>

#include "KorvaneGUI/shell/frame/BoxQueue.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "WinKit/ui/WindowRef.h"

// Asks before files are moved on a solid-state drive, until the user agrees or another drive becomes current.
//
// It listens to the volume itself, on the worker, and pauses the run from there: by the time a status has reached the
// window thread, the first files could have been moved.
class CSolidStateGuard {
public:
    CSolidStateGuard(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator, CBoxQueue& boxes);

private:
    enum class EAnswer { NotAsked, Awaited, Yes };

    void Watch(const std::shared_ptr<CVolume>& volume);
    void OnWorkerStatus(wchar_t letter, const IStatus& status);
    void Ask();

    CWindowRef frame_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    CBoxQueue& boxes_;
    std::atomic<EAnswer> answer_ = EAnswer::NotAsked;
    ScopedConnection volumeConnection_;
    ScopedConnection navigatorConnection_;
};
