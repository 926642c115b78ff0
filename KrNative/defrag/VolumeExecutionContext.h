#pragma once

#include <atomic>

#include "KrNative/defrag/Volume.h"
#include "KrNative/defrag/VolumeBitmapCache.h"
#include "KrNative/system/Threading.h"

namespace Native {

// One volume's work, as the main thread and the worker share it.
struct SVolumeExecutionContext {
    bool Initialize();

    // The worker asks before every step.
    bool IsRunning() const { return running_; }
    void Cancel() { running_ = false; }

    void Finish(NTSTATUS status);
    // Returns whether the worker has finished.
    bool WaitUntilFinished(ULONG milliseconds) const;
    NTSTATUS Status() const;

    CVolume volume;
    CVolumeBitmapCache bitmap{volume};

private:
    std::atomic<bool> running_ = true;
    NTSTATUS status_ = kStatusSuccess;
    CEvent processingFinishedEvent_;
    CDataSynchronizationLock lock_;
};

}  // namespace Native
