#include "KorvaneLib/Public/Common/ThreadMethodMarshaler.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "KorvaneLib/Public/Common/GuardedCall.h"
#include "KorvaneLib/Public/Common/Log.h"

namespace {

constexpr size_t kMostWaitHandles = MAXIMUM_WAIT_OBJECTS - 1;  // one is the wake event
constexpr int kDelayMilliseconds = 500;

void Arm(HANDLE timer, int milliseconds) {
    constexpr LONGLONG kTicksPerMillisecond = 10'000;
    const LARGE_INTEGER fromNow{.QuadPart = -milliseconds * kTicksPerMillisecond};
    ::SetWaitableTimer(timer, &fromNow, 0, nullptr, nullptr, FALSE);
}

}  // namespace

CThreadMethodMarshaler::CThreadMethodMarshaler() : worker_([this] { Work(); }) {
    ::SetThreadPriority(worker_.Get(), THREAD_PRIORITY_BELOW_NORMAL);
}

void CThreadMethodMarshaler::QueueMethod(Method method) {
    const std::lock_guard lock{lock_};
    queue_.push_back(std::move(method));
    if (queue_.size() == 1)
        wake_.Set();
}

HANDLE CThreadMethodMarshaler::CreateTimer() {
    KernelHandle owner{::CreateWaitableTimerW(nullptr, FALSE, nullptr)};
    const HANDLE timer = owner.Get();
    if (!timer || FAILED(AddWaitHandle(timer, [this, timer] { RunDelayedMethod(timer); })))
        return nullptr;
    const std::lock_guard lock{lock_};
    timers_[timer].handle = std::move(owner);
    return timer;
}

void CThreadMethodMarshaler::QueueDelayedMethod(HANDLE timer, Method method) {
    const std::lock_guard lock{lock_};
    if (const auto found = timers_.find(timer); found != timers_.end()) {
        found->second.pending = std::move(method);
        Arm(timer, kDelayMilliseconds);
    }
}

HRESULT CThreadMethodMarshaler::AddWaitHandle(HANDLE handle, Method action) {
    const std::lock_guard lock{lock_};
    RemoveWaitHandle(handle);
    if (waits_.size() == kMostWaitHandles)
        return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);

    KernelHandle duplicate;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, handle, process, duplicate.Put(), SYNCHRONIZE, FALSE, 0))
        return LastErrorResult();
    waits_[handle] = std::make_shared<SWait>(std::move(duplicate), std::move(action));
    wake_.Set();
    return S_OK;
}

void CThreadMethodMarshaler::RemoveWaitHandle(HANDLE handle) {
    const std::lock_guard lock{lock_};
    if (waits_.erase(handle) > 0)
        wake_.Set();
}

void CThreadMethodMarshaler::Shutdown() {
    stopping_ = true;
    wake_.Set();
    if (::WaitForSingleObject(worker_.Get(), INFINITE) == WAIT_FAILED)
        LOG(1, L"CWorkerThread<>::Shutdown failed with error 0x%08x.", LastErrorResult());
}

void CThreadMethodMarshaler::Work() {
    while (!stopping_) {
        if (const Method action = WaitForAction(); action && !stopping_)
            SafeCallMethod(action);
        RunQueuedMethods();
    }
}

std::vector<std::shared_ptr<CThreadMethodMarshaler::SWait>> CThreadMethodMarshaler::CurrentWaits() {
    const std::lock_guard lock{lock_};
    const auto waits = std::views::values(waits_);
    return {waits.begin(), waits.end()};
}

// Returns no action when it was the wake event that ended the wait.
CThreadMethodMarshaler::Method CThreadMethodMarshaler::WaitForAction() {
    const auto waits = CurrentWaits();
    std::vector<HANDLE> handles{wake_.Get()};
    for (const auto& wait : waits)
        handles.push_back(wait->duplicate.Get());

    const DWORD signalled = ::WaitForMultipleObjects(handles.size(), handles.data(), FALSE, INFINITE) - WAIT_OBJECT_0;
    if (signalled == 0 || signalled >= handles.size())
        return {};
    const auto& wait = waits[signalled - 1];
    return std::ranges::count(CurrentWaits(), wait) > 0 ? wait->action : Method{};
}

void CThreadMethodMarshaler::RunQueuedMethods() {
    while (!stopping_) {
        std::unique_lock lock{lock_};
        if (queue_.empty())
            return;
        const Method method = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        SafeCallMethod(method);
    }
}

void CThreadMethodMarshaler::RunDelayedMethod(HANDLE timer) {
    std::unique_lock lock{lock_};
    Method& pending = timers_.at(timer).pending;
    const Method method = std::exchange(pending, {});
    lock.unlock();
    if (method)
        SafeCallMethod(method);

    // A call that was queued meanwhile has waited long enough.
    lock.lock();
    if (pending)
        Arm(timer, 0);
}

void CThreadMethodMarshaler::SafeCallMethod(const Method& method) {
    CallGuarded("CThreadMethodMarshaler::SafeCallMethod", method);
}
