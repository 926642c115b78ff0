#include "KorvaneLib/status/StatusReporter.h"

#include <utility>

#include "KorvaneLib/volume/Volume.h"

namespace {

constexpr double kProgressStep = 0.005;
constexpr DWORD kNewTextMilliseconds = 500;

bool SitOutPause(CStatusReporter& reporter, EOperationType type) {
    const StatusPtr beforePause = reporter.LastStatus();
    reporter.Report(type, EOperationState::Paused);
    const bool resumed = reporter.Context().WaitWhilePaused();
    reporter.Report(type, EOperationState::Resumed);
    // Listeners go back to the progress line, however long the next step takes.
    if (resumed)
        reporter.ReportStatus(beforePause);
    return resumed;
}

}  // namespace

CStatusReporter::CStatusReporter(const _SExecutionContext& context, std::shared_ptr<CVolume> volume)
    : context_(&context), volume_(std::move(volume)) {}

void CStatusReporter::Report(const OperationStatus& status) {
    if (ShouldPublish(status))
        Publish(std::make_shared<OperationStatus>(status));
}

void CStatusReporter::Report(EOperationType type, EOperationState state, EResultDetail detail) {
    Report({type, state, detail});
}

void CStatusReporter::ReportProgress(EOperationType type, double progress, std::wstring_view text) {
    if (ShouldPublish(type, progress, text))
        Publish(std::make_shared<OperationStatus>(type, progress, text));
}

bool CStatusReporter::ReportStatus(const StatusPtr& status) {
    const auto* droppable = dynamic_cast<const OperationStatus*>(status.get());
    if (!status || (droppable && !ShouldPublish(*droppable)))
        return false;
    Publish(status);
    return true;
}

bool CStatusReporter::ShouldPublish(const OperationStatus& status) const {
    return status.GetState() != EOperationState::Running ||
           ShouldPublish(status.GetOperationType(), status.GetProgress(), status.GetRawMessage());
}

bool CStatusReporter::ShouldPublish(EOperationType type, double progress, std::wstring_view text) const {
    return HasAdvanced(type, progress) ||
           (text != lastRunning_->GetRawMessage() && MillisecondsSinceLastStatus() >= kNewTextMilliseconds);
}

bool CStatusReporter::HasAdvanced(EOperationType type, double progress) const {
    return !lastRunning_ || type != lastRunning_->GetOperationType() ||
           progress >= lastRunning_->GetProgress() + kProgressStep;
}

void CStatusReporter::Publish(StatusPtr status) {
    const bool running = status->GetState() == EOperationState::Running;
    lastRunning_ = running ? dynamic_cast<const OperationStatus*>(status.get()) : nullptr;
    lastStatus_ = std::move(status);
    lastTick_ = ::GetTickCount();
    volume_->PublishStatus(lastStatus_);
}

bool CheckPauseAndAbort(CStatusReporter& reporter, EOperationType type, EReportAbort reportAbort) {
    const _SExecutionContext& context = reporter.Context();
    const bool mayGoOn = !context.IsStopped() && (!context.IsPaused() || SitOutPause(reporter, type));
    if (!mayGoOn && reportAbort == EReportAbort::Yes)
        reporter.Report(type, EOperationState::Aborted);
    return mayGoOn;
}
