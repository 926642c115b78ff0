#include "KorvaneGUI/shell/drive/page/OperationSummary.h"

#include "KorvaneLib/status/Status.h"

void SOperationSummary::Follow(const StatusPtr& status) {
    lastStatus = status;
    const EOperationType type = status->GetOperationType();
    const EOperationState state = status->GetState();
    busy = state == EOperationState::Started || state == EOperationState::Running || state == EOperationState::Resumed;

    if (IsAnalysis(type) && state == EOperationState::Started) {
        results.reset();
        current = {};
        currentVisible = false;
    } else if (IsAnalysis(type) && state == EOperationState::Finished) {
        results = current;
    }

    const bool movingFiles =
        state == EOperationState::Running && (type == EOperationType::Defrag || type == EOperationType::QuickDefrag);
    message = movingFiles ? status->GetMessage() : std::wstring();
    currentVisible |= movingFiles;
}
