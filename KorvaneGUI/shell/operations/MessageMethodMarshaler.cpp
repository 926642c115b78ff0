#include "KorvaneGUI/shell/operations/MessageMethodMarshaler.h"

#include <utility>

#include "KorvaneLib/Public/Common/GuardedCall.h"
#include "WinKit/ui/Window.h"

namespace {

constexpr UINT kDrainMessage = WM_USER + 1;
constexpr UINT_PTR kDrainTimer = 1;
constexpr DWORD kDrainSliceMilliseconds = 15;

}  // namespace

class CMessageMethodMarshaler::CMessageWindow : public CWindow {
public:
    explicit CMessageWindow(CMessageMethodMarshaler& marshaler) : marshaler_(marshaler) {
        Create({L"Korvane_MessageWindow"}, {.parent = HWND_MESSAGE});
    }

private:
    MessageResult OnMessage(const SMessage& message) override {
        if (message.id == WM_TIMER)
            KillTimer(kDrainTimer);
        else if (message.id != kDrainMessage)
            return kNotHandled;
        marshaler_.ExecuteQueuedMethods();
        return 0;
    }

    CMessageMethodMarshaler& marshaler_;
};

CMessageMethodMarshaler::CMessageMethodMarshaler() : window_(std::make_unique<CMessageWindow>(*this)) {}

CMessageMethodMarshaler::~CMessageMethodMarshaler() = default;

// A thread's message queue is finite, so one message stands for all the calls. If it can't be posted, the next call
// tries again.
void CMessageMethodMarshaler::QueueMethod(std::function<void()> call) {
    const std::lock_guard guard(lock_);
    queue_.push_back(std::move(call));
    if (!drainDue_)
        drainDue_ = window_->Post(kDrainMessage);
}

void CMessageMethodMarshaler::Shutdown() {
    const std::lock_guard guard(lock_);
    shutDown_ = true;
}

void CMessageMethodMarshaler::ExecuteQueuedMethods() {
    const DWORD start = ::GetTickCount();
    while (const auto call = TakeNext()) {
        CallGuarded("CMessageMethodMarshaler::ExecuteQueuedMethods", *call);
        if (::GetTickCount() - start >= kDrainSliceMilliseconds)
            return ContinueLater();
    }
}

std::optional<std::function<void()>> CMessageMethodMarshaler::TakeNext() {
    const std::lock_guard guard(lock_);
    if (queue_.empty() || shutDown_) {
        drainDue_ = false;
        return std::nullopt;
    }
    auto call = std::move(queue_.front());
    queue_.pop_front();
    return call;
}

// Windows delivers a posted message ahead of input, painting and timers. Only a timer waits its turn behind them.
void CMessageMethodMarshaler::ContinueLater() {
    const bool othersWait = HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0;
    if (othersWait || !window_->Post(kDrainMessage))
        window_->SetTimer(kDrainTimer, USER_TIMER_MINIMUM);
}

Dispatcher MakeDispatcher(std::shared_ptr<CMessageMethodMarshaler> marshaler) {
    return [marshaler = std::move(marshaler)](std::function<void()> call) { marshaler->QueueMethod(std::move(call)); };
}
