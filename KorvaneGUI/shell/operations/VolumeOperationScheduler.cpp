#include "KorvaneGUI/shell/operations/VolumeOperationScheduler.h"

#include <utility>

#include "KorvaneLib/Public/Common/GuardedCall.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"

namespace {

constexpr char kPassLogName[] = "CVolumeOperationScheduler::ExecuteQueuedMethods";

}  // namespace

CVolumeOperationScheduler::CVolumeOperationScheduler() : worker_([this] { Work(); }) {
    ::SetThreadPriority(worker_.Get(), THREAD_PRIORITY_BELOW_NORMAL);
}

CVolumeOperationScheduler::~CVolumeOperationScheduler() {
    Shutdown();
}

void CVolumeOperationScheduler::QueueMethod(LongTask task) {
    context_.Resume();
    const std::lock_guard guard(tasksLock_);
    tasks_.push_back(std::move(task));
    wakeEvent_.Set();
}

void CVolumeOperationScheduler::Pause() {
    if (IsPaused()) {
        LOG(1, L"Worker thread is alredy paused.");
    } else if (IsAborting()) {
        LOG(1, L"Pausing canceled: aborting in progress!");
    } else {
        LOG(1, L"Pausing execution of worker thread.");
        // Raised first, so that it is queued ahead of the "paused" status with which the task answers.
        paused();
        context_.Pause();
    }
}

void CVolumeOperationScheduler::Resume() {
    if (!IsPaused()) {
        LOG(1, L"Worker thread is alredy running.");
        return;
    }
    LOG(1, L"Resuming execution of worker thread.");
    context_.Resume();
}

void CVolumeOperationScheduler::Abort() {
    LOG(1, L"Aborting execution of worker thread.");
    aborting();
    StopTasks();
}

void CVolumeOperationScheduler::Shutdown() {
    quitEvent_.Set();
    StopTasks();
    if (::WaitForSingleObject(worker_.Get(), INFINITE) == WAIT_FAILED)
        LOG(1, L"CWorkerThread<>::Shutdown failed with error 0x%08x.", LastErrorResult());
}

void CVolumeOperationScheduler::StopTasks() {
    const std::lock_guard guard(tasksLock_);
    tasks_.clear();
    context_.Stop();
}

void CVolumeOperationScheduler::Work() {
    const HANDLE events[] = {quitEvent_.Get(), wakeEvent_.Get()};
    while (::WaitForMultipleObjects(std::size(events), events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        ExecuteQueuedMethods();
}

void CVolumeOperationScheduler::ExecuteQueuedMethods() {
    auto task = TakeNext();
    if (!task)
        return;
    started();
    HRESULT result = S_OK;
    for (; task; task = TakeNext()) {
        if (!RunTask(*task, result))
            DropTasks();
    }
    finished(result);
}

// A stop is meant for the task that was running, and ends with it.
std::optional<LongTask> CVolumeOperationScheduler::TakeNext() {
    const std::lock_guard guard(tasksLock_);
    context_.ClearStop();
    if (tasks_.empty())
        return std::nullopt;
    LongTask task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
}

void CVolumeOperationScheduler::DropTasks() {
    const std::lock_guard guard(tasksLock_);
    tasks_.clear();
}

// Returns whether the pass goes on, which it does unless the task gave up with a result of its own. The pass ends with
// the result of its last task.
bool CVolumeOperationScheduler::RunTask(const LongTask& task, HRESULT& passResult) {
    LOG_AS(kPassLogName, 1, L"---------------- Long task started ----------------");
    const CStopwatch stopwatch;
    const auto caught = CallGuarded(kPassLogName, [&] { task(context_); });
    const bool gaveUp = caught && caught->kind == SCaughtException::EKind::Atl;
    // The engine throws some Windows errors as plain numbers, which would read as success.
    passResult = caught ? HRESULT_FROM_WIN32(gaveUp ? caught->result : ERROR_OPERATION_ABORTED) : S_OK;
    LOG_AS(kPassLogName, 1, L"---------------- Long task finished (time: %.3fs, return code: 0x%08x) ----------------",
           stopwatch.GetElapsedSeconds(), passResult);
    return !gaveUp;
}
