#include "KorvaneGUI/filelists/FileListForm.h"

#include <utility>

#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/filelists/FileListIds.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/Volume.h"

namespace {

constexpr UINT_PTR kMergeTimer = 1;
constexpr UINT kMergeDelayMilliseconds = 200;

}  // namespace

CFileListForm::CFileListForm() : CGeneralFileListForm(IDD_FILE_LIST) {}

void CFileListForm::Initialize(std::shared_ptr<CVolumeNavigator> navigator, CProgressDlg& progressDlg) {
    CGeneralFileListForm::Initialize(std::move(navigator), progressDlg);
    connections_ += listView_.SelectionChangedSignal.Connect([this] { OnSelectionChanged(); });
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { RefreshList(); });
    if (navigator_)
        ConnectToNavigator();
    listView_.SetSort(kMostFragmentedFirst);
    listView_.LoadConfiguration();
    RefreshList();
}

void CFileListForm::ConnectToNavigator() {
    // Statuses come from every volume, and what was queued for one drive may arrive under the next.
    const auto forCurrentVolume = [this](auto& signal, auto slot) {
        connections_ += signal.Connect([this, slot](wchar_t letter, const auto&... args) {
            if (letter == navigator_->GetCurrentLetter())
                slot(*args...);
        });
    };
    forCurrentVolume(navigator_->FragmentedFilesUpdatedSignal,
                     [this](const FragmentedFiles& batch) { OnFragmentedFilesUpdated(batch); });
    forCurrentVolume(navigator_->FragmentedFilesClearedSignal, [this] { OnFragmentedFilesCleared(); });
    forCurrentVolume(navigator_->FragmentedFilesChangedSignal, [this] { listView_.Invalidate(); });
    forCurrentVolume(navigator_->StatusChangedSignal, [this](const IStatus& status) { OnOperationStatus(status); });

    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { SetBusy(true); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { OnLongTaskFinished(); });
    connections_ += navigator_->CurrentVolumeChangedSignal.Connect(
        [this](wchar_t letter, const auto&, wchar_t previousLetter) { OnVolumeChanged(letter, previousLetter); });
}

MessageResult CFileListForm::OnMessage(const SMessage& message) {
    if (message.id != WM_TIMER || message.wParam != kMergeTimer)
        return CGeneralFileListForm::OnMessage(message);
    AddWaitingRecords();
    return 0;
}

void CFileListForm::RefreshList() {
    if (!navigator_)
        return;
    waiting_.clear();
    const auto volume = navigator_->GetCurrentVolume();
    FragmentedFiles records = volume ? DropExcludedRecords(volume->GetFragmentedFiles()) : FragmentedFiles{};
    if (records.empty() && volume && volume->IsAnalyzed())
        listView_.ShowMessage(LoadText(IDS_NO_FRAGMENTED_FILES));
    else
        listView_.SetRecords(std::move(records));
    UpdateLockState();
}

void CFileListForm::SaveColumns() const {
    // Until it is initialised the list has the default layout, which must not replace the stored one.
    if (navigator_)
        CRecallFileListViewConfigurationImpl::Save(listView_.CaptureListViewState());
}

void CFileListForm::OnVolumeChanged(wchar_t letter, wchar_t previousLetter) {
    if (listView_.ShowsMessage() || !listView_.GetRecords().empty())
        viewStates_[previousLetter] = listView_.CaptureListViewState();
    else
        viewStates_.erase(previousLetter);

    if (const auto saved = viewStates_.find(letter); saved != viewStates_.end())
        listView_.ApplyListViewState(saved->second);
    else if (previousLetter)  // the first drive takes the order that was stored
        listView_.SetSort(kMostFragmentedFirst);
    RefreshList();
}

void CFileListForm::OnFragmentedFilesUpdated(const FragmentedFiles& batch) {
    if (waiting_.empty())
        SetTimer(kMergeTimer, kMergeDelayMilliseconds);
    waiting_.insert(waiting_.end(), batch.begin(), batch.end());
}

void CFileListForm::AddWaitingRecords() {
    KillTimer(kMergeTimer);
    if (waiting_.empty())
        return;
    listView_.AddRecords(DropExcludedRecords(std::exchange(waiting_, {})));
    UpdateLockState();
}

void CFileListForm::OnFragmentedFilesCleared() {
    waiting_.clear();
    listView_.SetRecords({});
    UpdateLockState();
}

void CFileListForm::OnOperationStatus(const IStatus& status) {
    if (status.GetState() != EOperationState::Finished || !IsAnalysis(status.GetOperationType()))
        return;
    AddWaitingRecords();
    if (listView_.GetRecords().empty())
        listView_.ShowMessage(LoadText(IDS_NO_FRAGMENTED_FILES));
}

void CFileListForm::OnLongTaskFinished() {
    AddWaitingRecords();
    SetBusy(false);
}

void CFileListForm::OnSelectionChanged() {
    if (navigator_)
        navigator_->GetDriveMap().GetSelectionHandler().HighlightFileListFiles(listView_.GetSelectedRecords());
}
