#include "KrNative/defrag/VolumeExecutionContext.h"

#include "KrNative/system/Logger.h"

namespace Native {

bool SVolumeExecutionContext::Initialize() {
    const NTSTATUS status = processingFinishedEvent_.Create(EEventType::Notification);
    if (!NT_SUCCESS(status))
        LOG(1, "LOGGER: processingFinishedEvent_ was not created. ERROR: 0x%x", status);
    return NT_SUCCESS(status);
}

void SVolumeExecutionContext::Finish(NTSTATUS status) {
    const CLockGuard guard(lock_);
    status_ = status;
    processingFinishedEvent_.Set();
}

bool SVolumeExecutionContext::WaitUntilFinished(ULONG milliseconds) const {
    return processingFinishedEvent_.Wait(milliseconds) != kStatusTimeout;
}

NTSTATUS SVolumeExecutionContext::Status() const {
    const CLockGuard guard(lock_);
    return status_;
}

}  // namespace Native
