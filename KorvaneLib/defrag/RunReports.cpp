#include "KorvaneLib/defrag/RunReports.h"

#include <memory>
#include <string_view>

namespace {
constexpr DWORD kProgressIntervalMilliseconds = 500;
}

void ReportProgressWithLastText(CStatusReporter& reporter, EOperationType type, double progress) {
    const auto last = std::dynamic_pointer_cast<OperationStatus>(reporter.LastStatus());
    reporter.ReportProgress(type, progress, last ? std::wstring_view{last->GetRawMessage()} : std::wstring_view{});
}

void ReportProgressNowAndThen(CStatusReporter& reporter, EOperationType type, double progress) {
    if (reporter.MillisecondsSinceLastStatus() >= kProgressIntervalMilliseconds)
        ReportProgressWithLastText(reporter, type, progress);
}

bool ReportEnd(CStatusReporter& reporter, EOperationType type, bool reachedEnd, EResultDetail detail) {
    const bool finished = reachedEnd && !reporter.Context().IsStopped();
    reporter.Report(type, finished ? EOperationState::Finished : EOperationState::Aborted, detail);
    return finished;
}
