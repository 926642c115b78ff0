#include "KorvaneLib/Public/Common/instance/ProgramInstance.h"

#include <iterator>
#include <utility>

#include "KorvaneLib/Public/Common/GuardedCall.h"

CProgramInstanceHelper::CProgramInstanceHelper(PresenceAction presence, TerminateEventAction terminateEvent,
                                               std::function<void()> close)
    : presenceAction_(presence), terminateEventAction_(terminateEvent), closeAction_(std::move(close)) {}

void CProgramInstanceHelper::Initialize() {
    terminateEvent_ = terminateEventAction_();
    if (terminateEvent_)
        CallGuarded("CProgramInstanceHelper::Initialize", [this] { listener_.emplace([this] { ListenerThread(); }); });
}

void CProgramInstanceHelper::ListenerThread() const {
    const HANDLE events[] = {leaving_.Get(), terminateEvent_.Get()};
    if (::WaitForMultipleObjects(std::size(events), events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        closeAction_();
}
