#include "KorvaneGUI/shell/operations/DefragSchedule.h"

#include "KorvaneLib/status/OperationStatus.h"
#include "KorvaneLib/volume/Volume.h"

namespace {

EOperationType OperationTypeOf(PendingOperation::EKind kind) {
    switch (kind) {
    case PendingOperation::EKind::QuickDefrag:
        return EOperationType::QuickDefrag;
    case PendingOperation::EKind::FreeSpace:
        return EOperationType::FreeSpaceDefrag;
    default:
        return EOperationType::Defrag;
    }
}

}  // namespace

void PendingOperation::ReportAborted() const {
    volume->PublishStatus(std::make_shared<OperationStatus>(OperationTypeOf(kind), EOperationState::Aborted));
}

void PendingOperation::ReportFailed() const {
    volume->PublishStatus(std::make_shared<OperationStatus>(OperationTypeOf(kind), EOperationState::Failed));
}

std::optional<PendingOperation> CDefragSchedule::Pop() {
    if (entries_.empty())
        return std::nullopt;
    PendingOperation operation = std::move(entries_.front());
    entries_.pop_front();
    return operation;
}

void CDefragSchedule::AbortAll() {
    while (const auto operation = Pop())
        operation->ReportAborted();
}
