#include "KorvaneLib/defrag/RunReports.h"

#include <memory>
#include <string_view>

#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/Error.h"

namespace {

constexpr DWORD kProgressIntervalMilliseconds = 500;

// Files that fail are skipped, so on a drive that was pulled out, or that fails its calls, a run reaches its end as if
// it had done its work.
void ThrowIfVolumeFailed(const CVolume& volume) {
    int64_t clusters = 0;
    ThrowIfFailed(GetClustersCount(volume.GetHandle(), clusters));
    ThrowIfFailed(volume.GetDriveFault());
}

}  // namespace

void ReportProgressWithLastText(CStatusReporter& reporter, EOperationType type, double progress) {
    const auto last = std::dynamic_pointer_cast<OperationStatus>(reporter.LastStatus());
    reporter.ReportProgress(type, progress, last ? std::wstring_view{last->GetRawMessage()} : std::wstring_view{});
}

void ReportProgressNowAndThen(CStatusReporter& reporter, EOperationType type, double progress) {
    if (reporter.MillisecondsSinceLastStatus() >= kProgressIntervalMilliseconds)
        ReportProgressWithLastText(reporter, type, progress);
}

bool ReportEnd(CStatusReporter& reporter, EOperationType type, bool reachedEnd, EResultDetail detail) {
    if (reachedEnd && !reporter.Context().IsStopped())
        ReportingExceptions(LOG_FUNCTION_NAME, reporter, type, [&] { ThrowIfVolumeFailed(reporter.Volume()); });
    const bool finished = reachedEnd && !reporter.Context().IsStopped();
    reporter.Report(type, finished ? EOperationState::Finished : EOperationState::Aborted, detail);
    return finished;
}
