#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "KorvaneGUI/shell/operations/Dispatcher.h"
#include "WinKit/CriticalSection.h"

// Runs calls from any thread on the thread that made it, in order, as that thread's messages are dispatched. While a
// call runs a message loop of its own, such as a message box, the calls behind it wait.
class CMessageMethodMarshaler {
public:
    CMessageMethodMarshaler();
    ~CMessageMethodMarshaler();

    void QueueMethod(std::function<void()> call);

    // No further call runs after this; the queued ones go with the marshaler.
    void Shutdown();

private:
    class CMessageWindow;

    void ExecuteQueuedMethods();
    std::optional<std::function<void()>> TakeNext();
    void ContinueLater();

    std::unique_ptr<CMessageWindow> window_;
    CCriticalSection lock_;
    std::deque<std::function<void()>> queue_;
    bool drainDue_ = false;  // a drain is running or on its way, and will find what is queued meanwhile
    bool shutDown_ = false;
};

Dispatcher MakeDispatcher(std::shared_ptr<CMessageMethodMarshaler> marshaler);
