#pragma once

#include <windows.h>

#include <deque>
#include <optional>

#include "KorvaneGUI/shell/operations/LongTask.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/Event.h"
#include "WinKit/Signal.h"
#include "WinKit/Thread.h"

// Runs long tasks one at a time on a thread of its own, and pauses or stops them through the context that they poll.
// Tasks that follow each other without a break are one pass, with one `started` and one `finished`.
class CVolumeOperationScheduler {
public:
    CVolumeOperationScheduler();
    ~CVolumeOperationScheduler();

    // Also lifts a pause.
    void QueueMethod(LongTask task);
    void Pause();
    void Resume();
    // Stops the running task and drops the queued ones.
    void Abort();
    // Stops the running task, waits for it, and runs no other.
    void Shutdown();

    bool IsPaused() const { return context_.IsPaused(); }
    bool IsAborting() const { return context_.IsStopped(); }

    // Raised on the worker.
    Signal<> started;
    Signal<HRESULT> finished;
    // Raised on the thread that calls Abort or Pause.
    Signal<> aborting;
    Signal<> paused;

private:
    void Work();
    void ExecuteQueuedMethods();
    std::optional<LongTask> TakeNext();
    bool RunTask(const LongTask& task, HRESULT& passResult);
    void DropTasks();
    void StopTasks();

    CCriticalSection tasksLock_;
    std::deque<LongTask> tasks_;
    CEvent wakeEvent_{EReset::Auto};
    CEvent quitEvent_{EReset::Manual};
    _SExecutionContext context_;
    CThread worker_;
};
