#include <cstdio>
#include <initializer_list>
#include <optional>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/res/StringIds.h"
#include "KorvaneLib/status/StatusReporter.h"
#include "KorvaneLib/verify/CheckerProcess.h"
#include "KorvaneLib/verify/ChkdskStatus.h"
#include "KorvaneLib/verify/PauseEvents.h"
#include "KorvaneLib/verify/Verification.h"
#include "KorvaneLib/volume/Volume.h"

namespace Verification {
namespace {

constexpr auto kType = EOperationType::Verification;
constexpr char kLogName[] = "Verification::VerifyVolume";

void WaitForAny(std::initializer_list<HANDLE> handles) {
    ThrowLastErrorIf(::WaitForMultipleObjects(handles.size(), handles.begin(), FALSE, INFINITE) == WAIT_FAILED);
}

// A child whose parent was ended during a pause keeps the events alive, and as that pause left them.
SPauseEvents CreateUnpausedEvents() {
    SPauseEvents events;
    ThrowLastErrorIf(!::SetEvent(events.processing.Get()) || !::ResetEvent(events.paused.Get()));
    return events;
}

// Follows one child from its start to its end.
class CCheck {
public:
    CCheck(wchar_t driveLetter, CStatusReporter& reporter) : reporter_(reporter), child_(driveLetter) {}

    // The loop ends at the verdict, so that a stop in the moment the checker needs to let go can't undo it.
    EOperationState Run() {
        while (!verdict_) {
            WaitForAny({context_.StopEvent(), context_.PausedEvent(), child_.OutputEvent(), child_.Get()});
            if (context_.IsStopped())
                return Abort();
            const bool ended = child_.HasEnded();
            if (!ended && context_.IsPaused()) {
                SitOutPause();
            } else if (!ReadOutput() && ended) {
                LOG_AS(kLogName, 1, L"Child process terminated\n");
                return EOperationState::Failed;
            }
        }
        // A stop now only spares the wait: the check is over, and the child is ended on the way out.
        WaitForAny({child_.Get(), context_.StopEvent()});
        return *verdict_;
    }

private:
    EOperationState Abort() const {
        if (child_.Terminate())
            LOG_AS(kLogName, 1, L"Child process aborted.\n");
        else
            LOG_AS(kLogName, 1, L"Terminating child process failed with error code: %d", ::GetLastError());
        return EOperationState::Aborted;
    }

    // The child notices a pause at the checker's next callback; only then is it reported.
    void SitOutPause() {
        ::ResetEvent(events_.processing.Get());
        WaitForAny({context_.StopEvent(), child_.Get(), context_.RunEvent(), events_.paused.Get()});
        const StatusPtr beforePause = reporter_.LastStatus();
        reporter_.Report(kType, EOperationState::Paused);
        WaitForAny({context_.StopEvent(), child_.Get(), context_.RunEvent()});
        reporter_.Report(kType, EOperationState::Resumed);
        reporter_.ReportStatus(beforePause);
        ::SetEvent(events_.processing.Get());
    }

    bool ReadOutput() {
        const auto lines = child_.TakeLines();
        if (!lines)
            return false;
        for (auto line = lines->begin(); line != lines->end() && !verdict_; ++line)
            OnLine(line->c_str());
        return true;
    }

    void OnLine(const char* line) {
        LOG_AS(kLogName, 1, L"OUTPUT: %S", line);
        if (int phase = 0, percent = 0; std::sscanf(line, "PACKET(0): %d %d", &phase, &percent) == 2)
            reporter_.ReportStatus(std::make_shared<ChkdskStatus>(
                Format(L"%s %d (%d%%)", LoadText(IDS_VERIFY_PHASE), phase, percent), std::wstring{}));
        else if (int sound = 0; std::sscanf(line, "PACKET(11): %d", &sound) == 1)
            verdict_ = sound ? EOperationState::Finished : EOperationState::Failed;
        else if (unsigned error = 0; std::sscanf(line, "ERROR(%u)", &error) == 1)
            throw CAtlException(error);
    }

    CStatusReporter& reporter_;
    const _SExecutionContext& context_ = reporter_.Context();
    const SPauseEvents events_ = CreateUnpausedEvents();
    CCheckerProcess child_;
    std::optional<EOperationState> verdict_;
};

HRESULT ResultOf(EOperationState finalState) {
    if (finalState == EOperationState::Finished)
        return S_OK;
    return finalState == EOperationState::Aborted ? E_ABORT : E_FAIL;
}

}  // namespace

HRESULT VerifyVolume(const std::shared_ptr<CVolume>& volume, _SExecutionContext& context) {
    LOG_SCOPE();
    ThrowIf(!volume, E_POINTER);
    LOG(1, L"Verification of volume %C: started", volume->GetLetter());
    const std::lock_guard lock{volume->OperationLock()};

    CStatusReporter reporter{context, volume};
    try {
        reporter.Report(kType, EOperationState::Started);
        const EOperationState finalState = CCheck{volume->GetLetter(), reporter}.Run();
        reporter.Report(kType, finalState);
        return ResultOf(finalState);
    } catch (...) {
        reporter.Report(kType, EOperationState::FailedByException);
        throw;
    }
}

}  // namespace Verification
