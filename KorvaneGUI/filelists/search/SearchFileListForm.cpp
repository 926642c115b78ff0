#include "KorvaneGUI/filelists/search/SearchFileListForm.h"

#include <algorithm>
#include <utility>

#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneGUI/filelists/search/FileSearcher.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/search/SearchIds.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/status/Status.h"

namespace {

ESearchOrder OrderOf(EFileColumn column) {
    switch (column) {
    case EFileColumn::Name:
        return ESearchOrder::ByName;
    case EFileColumn::Size:
        return ESearchOrder::BySize;
    case EFileColumn::Folder:
        return ESearchOrder::ByFolder;
    default:
        return ESearchOrder::ByFragments;
    }
}

}  // namespace

CSearchFileListForm::CSearchFileListForm() : CGeneralFileListForm(IDD_SEARCH_RESULTS, "CSearchFilesListViewImpl") {}

void CSearchFileListForm::OnInitDialog() {
    CGeneralFileListForm::OnInitDialog();
    summary_.Subclass(Item(IDC_SEARCH_SUMMARY));
    // The page may be narrower than its template, at a large screen scale.
    Anchor(IDC_SEARCH_SUMMARY, kSizeX);
    OnLanguageChanged();
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
}

void CSearchFileListForm::Initialize(std::shared_ptr<CVolumeNavigator> navigator,
                                     std::shared_ptr<CFileSearcher> searcher, CProgressDlg& progressDlg) {
    CGeneralFileListForm::Initialize(std::move(navigator), progressDlg);
    searcher_ = std::move(searcher);
    // Without a navigator there is no volume to search or to show.
    if (navigator_)
        ConnectToNavigatorAndSearcher();
    OnCurrentVolumeChanged();
    listView_.LoadConfiguration();
}

void CSearchFileListForm::ConnectToNavigatorAndSearcher() {
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { SetBusy(true); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { OnLongTaskFinished(); });
    connections_ += navigator_->CurrentVolumeChangedSignal.Connect([this](auto&&...) { OnCurrentVolumeChanged(); });
    connections_ += navigator_->FileFragmentsChangedSignal.Connect(
        [this](wchar_t, const std::wstring& path, int64_t fragments) { OnFileFragmentsChanged(path, fragments); });
    connections_ += navigator_->StatusChangedSignal.Connect(
        [this](wchar_t letter, const StatusPtr& status) { OnOperationStatus(letter, *status); });
    if (searcher_) {
        connections_ +=
            searcher_->SearchResultsSignal.Connect([this](int, const auto& results) { OnSearchResults(results); });
    }
    connections_ += listView_.SelectionChangedSignal.Connect([this] { OnSelectionChanged(); });
}

bool CSearchFileListForm::OnCommand(int id, int code) {
    if (id != IDC_NEW_SEARCH)
        return CGeneralFileListForm::OnCommand(id, code);
    OnNewSearch();
    return true;
}

void CSearchFileListForm::OnSearchResults(std::shared_ptr<SSearchResultsContainer> results) {
    if (!results)
        return;
    results_ = std::move(results);
    FillList();
}

void CSearchFileListForm::FillList() {
    const SSortState sort = listView_.GetSort();
    FragmentedFiles rows = results_->InOrder(OrderOf(sort.column));
    if (sort.order != ESortOrder::Ascending)
        std::ranges::reverse(rows);
    listView_.SetSortedRecords(std::move(rows));
    UpdateLockState();
}

void CSearchFileListForm::OnNewSearch() {
    if (navigator_ && searcher_)
        searcher_->Abort();
    listView_.SetHeaderCheck(false);
    NewSearchSignal();
}

// The rows go with the results, so that the map highlights nothing of the volume that was left.
void CSearchFileListForm::OnCurrentVolumeChanged() {
    results_.reset();
    listView_.SetSort(kMostFragmentedFirst);
    listView_.SetRecords({});
    UpdateLockState();
}

void CSearchFileListForm::OnLongTaskFinished() {
    if (!results_ || results_->Size() == 0)
        listView_.ShowMessage(LoadText(IDS_SEARCH_NO_FILES));
    SetBusy(false);
}

void CSearchFileListForm::OnOperationStatus(wchar_t letter, const IStatus& status) {
    const bool analyzed = IsAnalysis(status.GetOperationType()) && status.GetState() == EOperationState::Finished;
    if (analyzed && letter == navigator_->GetCurrentLetter() && listView_.GetRecords().empty())
        listView_.ShowMessage(LoadText(IDS_NO_FRAGMENTED_FILES));
}

void CSearchFileListForm::OnFileFragmentsChanged(const std::wstring& path, int64_t fragments) {
    if (IFragmentedFileInfo* file = results_ ? results_->Find(path) : nullptr) {
        file->SetFragments(fragments);
        listView_.Invalidate();
    }
}

void CSearchFileListForm::OnSelectionChanged() const {
    navigator_->GetDriveMap().GetSelectionHandler().HighlightSearchResults(listView_.GetSelectedRecords());
}

void CSearchFileListForm::OnLanguageChanged() const {
    Item(IDC_NEW_SEARCH).SetText(LoadText(IDS_SEARCH_NEW));
}
