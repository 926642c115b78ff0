#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "WinKit/CriticalSection.h"
#include "WinKit/Event.h"
#include "WinKit/Thread.h"

// A worker thread, below normal priority, that runs queued calls, delayed calls and the actions of signalled handles,
// one at a time. What they throw is logged. Any thread may give it work, the worker too.
class CThreadMethodMarshaler {
public:
    using Method = std::function<void()>;

    CThreadMethodMarshaler();
    ~CThreadMethodMarshaler() { Shutdown(); }

    HANDLE GetThreadHandle() const { return worker_.Get(); }

    void QueueMethod(Method method);

    // A key for QueueDelayedMethod, owned by the marshaler; null when the worker can't wait for another handle.
    HANDLE CreateTimer();
    // Runs the method in half a second, unless another is queued on that timer first and takes its place.
    void QueueDelayedMethod(HANDLE timer, Method method);

    // Runs the action each time the handle is signalled. The handle stays the caller's.
    HRESULT AddWaitHandle(HANDLE handle, Method action);
    // The handle may be closed at once; an action that has already begun is not waited for.
    void RemoveWaitHandle(HANDLE handle);

    // Waits for the call that is running; no other runs after it. Not for the worker itself.
    void Shutdown();

private:
    // The worker waits for a handle of its own, so that removing one never has to wait for the worker.
    struct SWait {
        KernelHandle duplicate;
        Method action;
    };
    struct STimer {
        KernelHandle handle;
        Method pending;
    };

    void Work();
    std::vector<std::shared_ptr<SWait>> CurrentWaits();
    Method WaitForAction();
    void RunQueuedMethods();
    void RunDelayedMethod(HANDLE timer);
    static void SafeCallMethod(const Method& method);

    CCriticalSection lock_;
    std::deque<Method> queue_;
    std::map<HANDLE, std::shared_ptr<SWait>> waits_;
    std::map<HANDLE, STimer> timers_;
    std::atomic<bool> stopping_ = false;
    CEvent wake_{EReset::Auto};
    CThread worker_;
};
