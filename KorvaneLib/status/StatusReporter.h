#pragma once

#include <memory>
#include <string_view>

#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/status/OperationStatus.h"

class CVolume;

// Publishes one operation's status records on its volume, less the running ones that add nothing new. It belongs to the
// operation's thread; a copy keeps a last record of its own.
class CStatusReporter {
public:
    CStatusReporter(const _SExecutionContext& context, std::shared_ptr<CVolume> volume);

    void Report(const OperationStatus& status);
    void Report(EOperationType type, EOperationState state, EResultDetail detail = EResultDetail::None);
    // Allocates nothing for a record that is dropped.
    void ReportProgress(EOperationType type, double progress, std::wstring_view text = {});
    // Returns whether the record was published.
    bool ReportStatus(const StatusPtr& status);

    const _SExecutionContext& Context() const { return *context_; }
    const CVolume& Volume() const { return *volume_; }
    const StatusPtr& LastStatus() const { return lastStatus_; }
    DWORD MillisecondsSinceLastStatus() const { return ::GetTickCount() - lastTick_; }

private:
    bool ShouldPublish(const OperationStatus& status) const;
    bool ShouldPublish(EOperationType type, double progress, std::wstring_view text) const;
    bool HasAdvanced(EOperationType type, double progress) const;
    void Publish(StatusPtr status);

    const _SExecutionContext* context_;
    std::shared_ptr<CVolume> volume_;
    StatusPtr lastStatus_;
    const OperationStatus* lastRunning_ = nullptr;  // the last status, when later ones can be dropped in its favour
    DWORD lastTick_ = ::GetTickCount();
};

enum class EReportAbort { No, Yes };

// The check between two steps of an operation: sits out a pause, and returns false when the user has stopped it.
bool CheckPauseAndAbort(CStatusReporter& reporter, EOperationType type, EReportAbort reportAbort);
