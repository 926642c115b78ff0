#include "KorvaneGUI/shell/frame/OperationFeedback.h"

#include <functional>
#include <optional>
#include <utility>

#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneGUI/shell/dialogs/SystemShutdownDialog.h"
#include "KorvaneGUI/shell/frame/ChkdskWindow.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/status/OperationStatus.h"
#include "KorvaneLib/volume/Volume.h"

namespace {

bool Is(const IStatus& status, EOperationType type, EOperationState state) {
    return status.GetOperationType() == type && status.GetState() == state;
}

}  // namespace

COperationFeedback::COperationFeedback(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator, CMainMenu& menu,
                                       CFrameForms& forms, CScheduleDispatcher& dispatcher, CBoxQueue& boxes)
    : frame_(frame),
      navigator_(std::move(navigator)),
      menu_(menu),
      forms_(forms),
      dispatcher_(dispatcher),
      boxes_(boxes),
      solidStateGuard_(frame_, navigator_, boxes_) {
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { menu_.SetTaskRunning(true); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT result) { OnLongTaskFinished(result); });
    connections_ += navigator_->StatusChangedSignal.Connect(
        CVolumeNavigator::kBeforeForms, std::bind_front(&COperationFeedback::OnOperationStatusChanged, this));
    connections_ += navigator_->SelectedVolumesChangedSignal.Connect(
        [this](const auto& volumes) { menu_.SetSeveralDrivesSelected(volumes.size() > 1); });
}

// The next drive is started at once, so that it doesn't wait for somebody to close a box of this one, unless a box
// is open already: a question about the next drive would come on top of it. The boxes come after the queued call, so
// that the calls behind it, the drive map's among them, show the run as over while a box is open. The countdown also
// follows a defragmented drive whose successors in the schedule could none be started, but not one whose successor
// the user declined or whose schedule was stopped.
void COperationFeedback::OnLongTaskFinished(HRESULT result) {
    menu_.SetTaskRunning(false);
    forms_.ShowTaskFinished();
    boxes_.OnTaskEnded();
    std::optional<CScheduleDispatcher::EOutcome> dispatched;
    if (!boxes_.IsOpen()) {
        boxes_.Show([&] {
            dispatched = DispatchNext();
            return 0;
        });
    }
    const bool shutdownDue = std::exchange(shutdownDue_, false);
    const StatusPtr resultAfterCountdown = std::exchange(resultAfterCountdown_, nullptr);
    AfterDriveMap([this, result, dispatched, shutdownDue, resultAfterCountdown] {
        const auto outcome = dispatched ? *dispatched : DispatchNext();
        if (FAILED(result))
            ReportFailure(frame_, "CMainFrame::OnLongTaskFinished", IDS_PROCESSING_ABORTED, result);
        if (shutdownDue && outcome == CScheduleDispatcher::EOutcome::Skipped &&
            !navigator_->GetScheduler().IsAborting())
            CSystemShutdownDialog().DoModal(frame_);
        if (resultAfterCountdown)
            ShowResult(*resultAfterCountdown);
    });
}

// The boxes that follow a run wait until the map shows the drive as the run has left it.
void COperationFeedback::AfterDriveMap(std::function<void()> boxes) {
    navigator_->GetDriveMap().WhenComputed(Dispatched(navigator_->GetDispatcher(), [this, boxes = std::move(boxes)] {
        boxes_.Later([this, boxes] {
            ::RedrawWindow(frame_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            boxes();
        });
    }));
}

CScheduleDispatcher::EOutcome COperationFeedback::DispatchNext() {
    const auto outcome = dispatcher_.DispatchNextScheduledOperation();
    forms_.RefreshOperationUI();
    return outcome;
}

void COperationFeedback::OnOperationStatusChanged(wchar_t letter, const StatusPtr& status) {
    if (IsAnalysis(status->GetOperationType()) &&
        SettingsValues::GetInt(SettingsKeys::kCacheFileCollectionAfterDriveSwitch) == 0)
        ForgetOtherAnalyses();
    // A box shown now would keep the end of the task, and so the countdown, waiting for somebody to close it.
    if (IsShutdownAsked(*status)) {
        shutdownDue_ = true;
        if (!dispatcher_.HasWorkLeft()) {
            resultAfterCountdown_ = status->HasResultDetails() ? status : nullptr;
            return;
        }
    }
    if (Is(*status, EOperationType::Verification, EOperationState::Failed)) {
        boxes_.Later([this, letter] { OfferChkdsk(frame_, letter); });
    } else if (status->HasResultDetails()) {
        forms_.ShowFinalStatus(letter, status);
        boxes_.Later([this, status] { ShowResult(*status); });
    }
}

void COperationFeedback::ShowResult(const IStatus& status) const {
    CenteredMessageBox(frame_, status.GetResultText(), LoadText(IDS_PRODUCT_NAME), MB_ICONINFORMATION);
}

void COperationFeedback::ForgetOtherAnalyses() const {
    for (const auto& [letter, volume] : navigator_->GetVolumes()) {
        if (volume == navigator_->GetCurrentVolume() || !volume->IsAnalyzed())
            continue;
        volume->ResetAnalysis();
        if (IsAnalysis(volume->GetLastStatus()->GetOperationType()))
            volume->PublishStatus(std::make_shared<OperationStatus>(EOperationType::None, EOperationState::None));
    }
}

bool COperationFeedback::IsShutdownAsked(const IStatus& status) {
    const bool defragFinished = Is(status, EOperationType::Defrag, EOperationState::Finished) ||
                                Is(status, EOperationType::QuickDefrag, EOperationState::Finished);
    return defragFinished && SettingsValues::GetBool(SettingsKeys::kShutdownAfterDefrag);
}
