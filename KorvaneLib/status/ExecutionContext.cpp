#include "KorvaneLib/status/ExecutionContext.h"

#include <iterator>

// The orders below make sure that whoever sees the pause flag finds the run event reset, and that whoever is woken by
// an event finds its flag in place.

void _SExecutionContext::Pause() {
    const std::lock_guard lock{lock_};
    run_.Reset();
    isPaused_ = true;
    paused_.Set();
}

void _SExecutionContext::Resume() {
    const std::lock_guard lock{lock_};
    paused_.Reset();
    isPaused_ = false;
    run_.Set();
}

void _SExecutionContext::Stop() {
    const std::lock_guard lock{lock_};
    isStopped_ = true;
    stop_.Set();
}

void _SExecutionContext::ClearStop() {
    const std::lock_guard lock{lock_};
    stop_.Reset();
    isStopped_ = false;
}

bool _SExecutionContext::WaitWhilePaused() const {
    const HANDLE events[] = {StopEvent(), RunEvent()};
    return ::WaitForMultipleObjects(std::size(events), events, FALSE, INFINITE) != WAIT_OBJECT_0;
}
