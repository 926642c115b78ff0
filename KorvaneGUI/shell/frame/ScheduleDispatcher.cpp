#include "KorvaneGUI/shell/frame/ScheduleDispatcher.h"

#include <algorithm>
#include <utility>

#include "KorvaneGUI/options/DefragParamsFromOptions.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/dialogs/DiskCleanupForm.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneGUI/shell/frame/RealFreeSpace.h"
#include "KorvaneGUI/shell/operations/TaskBinders.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/volume/Volume.h"

namespace {

constexpr char kLogName[] = "CMainFrame::DispatchNextScheduledOperation";

bool SelectsNoLargeFileType(const SAdditionalDefragParameters& parameters) {
    return parameters.mode == EDefragMode::LargeFilesToEnd && parameters.selectedTypesOnly &&
           parameters.largeFileTypes.empty();
}

}  // namespace

CScheduleDispatcher::CScheduleDispatcher(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator)
    : frame_(frame), navigator_(std::move(navigator)) {}

void CScheduleDispatcher::Schedule(PendingOperation operation, std::vector<std::shared_ptr<CVolume>> volumes) {
    if (const auto current = navigator_->GetCurrentVolume(); current && volumes.empty())
        volumes.push_back(current);
    operation.severalVolumes = volumes.size() > 1;
    for (const auto& volume : volumes) {
        operation.volume = volume;
        navigator_->GetDefragSchedule().Push(operation);
    }
    cleanupPromptPending_ = true;
    DispatchNextScheduledOperation();
}

CScheduleDispatcher::EOutcome CScheduleDispatcher::DispatchNextScheduledOperation() {
    CDefragSchedule& schedule = navigator_->GetDefragSchedule();
    while (const auto operation = schedule.Pop()) {
        const EOutcome outcome = Dispatch(*operation);
        if (outcome == EOutcome::Started)
            return outcome;
        // Its row in the drive list may read "(Queued)".
        if (operation->severalVolumes && outcome != EOutcome::Failed && IsVolumePresent(operation->volume))
            operation->ReportAborted();
        if (outcome == EOutcome::Declined) {
            schedule.AbortAll();
            return outcome;
        }
    }
    return EOutcome::Skipped;
}

bool CScheduleDispatcher::HasWorkLeft() const {
    return std::ranges::any_of(navigator_->GetDefragSchedule().GetEntries(),
                               [this](const PendingOperation& entry) { return IsVolumePresent(entry.volume); });
}

CScheduleDispatcher::EOutcome CScheduleDispatcher::Dispatch(const PendingOperation& operation) {
    if (!IsVolumePresent(operation.volume))
        return EOutcome::Skipped;
    if (std::exchange(cleanupPromptPending_, false) && !RunCleanupPrompt())
        return EOutcome::Declined;
    // The prompt may have been open for any length of time.
    if (!IsVolumePresent(operation.volume))
        return EOutcome::Skipped;

    navigator_->SelectVolume(operation.volume->GetLetter());
    // Also when called from the end of the previous run, a failure loses this entry alone, and is told.
    try {
        return operation.kind == PendingOperation::EKind::FreeSpace ? StartFreeSpaceDefrag(operation)
                                                                    : StartDriveDefrag(operation);
    } catch (const CAtlException& error) {
        ReportFailure(frame_, kLogName, IDS_EXCEPTION, error.Result());
        return EOutcome::Skipped;
    }
}

CScheduleDispatcher::EOutcome CScheduleDispatcher::StartDriveDefrag(const PendingOperation& operation) {
    if (!InitializeVolume(operation))
        return EOutcome::Failed;
    if (!operation.severalVolumes && IsRealFreeSpaceLow(*operation.volume) &&
        !AskYesOrNo(frame_, IDS_LOW_FREE_SPACE, IDS_LOW_FREE_SPACE_CAPTION, MB_ICONWARNING))
        return EOutcome::Declined;
    if (operation.method == PendingOperation::EMethod::Classic)
        return Start(MakeDefragVolumeTask(operation.volume));

    SAdditionalDefragParameters parameters = GetDefragParamsFromOptions();
    if (operation.kind == PendingOperation::EKind::QuickDefrag)
        parameters.mode = EDefragMode::QuickDefrag;
    if (SelectsNoLargeFileType(parameters) &&
        !AskYesOrNo(frame_, IDS_NO_LARGE_FILE_TYPES, IDS_NO_LARGE_FILE_TYPES_CAPTION))
        return EOutcome::Declined;
    return Start(MakeSinglePassDefragTask(operation.volume, parameters));
}

CScheduleDispatcher::EOutcome CScheduleDispatcher::StartFreeSpaceDefrag(const PendingOperation& operation) {
    using CDefragmentation::ESplitFragments;
    const ESplitFragments split = operation.noFragmentation ? ESplitFragments::No : ESplitFragments::Yes;
    return Start(MakeDefragFreeSpaceTask(operation.volume, GetDefragParamsFromOptions(), split));
}

CScheduleDispatcher::EOutcome CScheduleDispatcher::Start(LongTask task) {
    navigator_->ExecuteLongTask(std::move(task));
    return EOutcome::Started;
}

// Another drive may have taken the letter since.
bool CScheduleDispatcher::IsVolumePresent(const std::shared_ptr<CVolume>& volume) const {
    return navigator_->GetVolume(volume->GetLetter()) == volume;
}

bool CScheduleDispatcher::RunCleanupPrompt() const {
    using namespace SettingsKeys;
    SCleanupOptions options{.showPrompt = SettingsValues::GetInt(kShowCleanupPrompt) != 0,
                            .emptyWithoutAsking = SettingsValues::GetInt(kCleanupDriveBeforeDefrag) == 1};
    const INT_PTR answer = CDiskCleanupForm(options, navigator_).DoModal(frame_);
    SettingsValues::SetInt(kShowCleanupPrompt, options.showPrompt);
    SettingsValues::SetInt(kCleanupDriveBeforeDefrag, options.emptyWithoutAsking);
    return answer != IDCANCEL;
}

bool CScheduleDispatcher::InitializeVolume(const PendingOperation& operation) const {
    try {
        operation.volume->Initialize();
        return true;
    } catch (const CAtlException& error) {
        operation.ReportFailed();
        ReportFailure(frame_, kLogName, IDS_PROCESSING_ABORTED, error.Result());
        return false;
    }
}
