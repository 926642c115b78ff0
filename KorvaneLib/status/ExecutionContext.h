#pragma once

#include <atomic>

#include "WinKit/CriticalSection.h"
#include "WinKit/Event.h"

// All that an operation shares with the thread that pauses, resumes and stops it. Flags mirror the events, so that a
// loop can look for every file without a kernel call.
struct _SExecutionContext {
    void Pause();
    void Resume();
    // Also ends an operation's wait in a pause; the pause itself stays until Resume.
    void Stop();
    // Readies the context for the next operation.
    void ClearStop();

    bool IsPaused() const { return isPaused_; }
    bool IsStopped() const { return isStopped_; }

    // Returns when the operation is resumed (true) or stopped (false).
    bool WaitWhilePaused() const;

    // For operations that also wait for something else.
    HANDLE StopEvent() const { return stop_.Get(); }
    HANDLE RunEvent() const { return run_.Get(); }
    HANDLE PausedEvent() const { return paused_.Get(); }

private:
    CCriticalSection lock_;
    CEvent stop_{EReset::Manual};
    CEvent run_{EReset::Manual, true};
    CEvent paused_{EReset::Manual};
    std::atomic<bool> isStopped_ = false;
    std::atomic<bool> isPaused_ = false;
};
