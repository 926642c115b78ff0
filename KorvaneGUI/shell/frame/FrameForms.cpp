#include "KorvaneGUI/shell/frame/FrameForms.h"

#include <olectl.h>

#include <algorithm>
#include <utility>

#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneGUI/filelists/search/FileSearcher.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/Log.h"

namespace {

SActivePage DescribeList(SActivePage::EKind kind, const CGeneralFileListForm& page) {
    return {kind, page.GetListView().HasCheckedRecords(), page.GetListView().HasSelectedRecords()};
}

}  // namespace

void CFrameForms::CreateChildWindows() {
    constexpr const char* kLogFunction = "CMainFrame::CreateChildWindows";
    LOG(1, L"Creating driveListForm_.");
    driveListForm_.Create(layout_.DriveListParent());

    LOG(1, L"Creating driveMapForm_.");
    driveMap_.MapForm().Create(layout_.LowerPanesParent());

    LOG(1, L"Creating fileListForm_.");
    tabView_.Create(layout_.LowerPanesParent());
    driveOperationsForm_.Create(tabView_);
    tabView_.AddPage(CTabViewForm::ETab::Drive, driveOperationsForm_);
    fileListForm_.Create(tabView_);
    tabView_.AddPage(CTabViewForm::ETab::FileList, fileListForm_);
    selectedBlocksForm_.Create(tabView_);
    tabView_.SetHighlightedPage(selectedBlocksForm_);
    searchForm_.Create(tabView_);
    tabView_.AddPage(CTabViewForm::ETab::Search, searchForm_);
    driveMap_.LegendTab().Create(tabView_);
    tabView_.AddPage(CTabViewForm::ETab::DriveMap, driveMap_.LegendTab());

    layout_.SetPanes(driveListForm_, driveMap_.MapForm(), tabView_);
}

void CFrameForms::Initialize(HWND frame, std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    connections_ +=
        driveListForm_.NeededHeightSignal.Connect([this](int height) { layout_.SetDriveListNeededHeight(height); });
    connections_ += driveMap_.RowHeightSignal.Connect([this](int height) { layout_.SetDriveMapRowHeight(height); });
    connections_ += driveOperationsForm_.NeededHeightSignal.Connect([this](int) { KeepRoomForPages(); });

    progressDlg_.Initialize(frame, navigator_);
    driveListForm_.Initialize(navigator_);
    fileListForm_.Initialize(navigator_, progressDlg_);
    selectedBlocksForm_.Initialize(navigator_, progressDlg_);
    const auto searcher = std::make_shared<CFileSearcher>();
    searcher->Initialize(navigator_);
    searchForm_.Initialize(searcher, navigator_, progressDlg_);
    driveMap_.Initialize(frame, navigator_);
    driveOperationsForm_.SetVolumeNavigator(navigator_);
    tabView_.Initialize(navigator_);
    taskBarProgress_.Initialize(frame, navigator_);

    Follow(fileListForm_);
    Follow(selectedBlocksForm_);
    Follow(searchForm_.GetResultsPage());
    connections_ += searchForm_.PageChangedSignal.Connect([this] { RefreshOperationUI(); });
    connections_ += tabView_.PageChangedSignal.Connect([this] { RefreshOperationUI(); });
    RefreshOperationUI();
    KeepRoomForPages();
}

// The pages of the tab view don't scroll, so they get the height that shows the whole of them.
void CFrameForms::KeepRoomForPages() const {
    const int page = std::max(driveOperationsForm_.GetNeededHeight(), driveMap_.LegendTab().GetNeededHeight());
    layout_.SetTabViewNeededHeight(tabView_.GetNeededHeight(page));
}

void CFrameForms::Follow(CGeneralFileListForm& page) {
    connections_ += page.GetListView().SelectionChangedSignal.Connect([this] { RefreshOperationUI(); });
    connections_ += page.GetListView().CheckStateChangedSignal.Connect([this] { RefreshOperationUI(); });
}

bool CFrameForms::OnCommand(int id) {
    switch (id) {
    case IDOK:
        searchForm_.OnEnterKey();
        return true;
    case ID_BUTTON_DEFRAG:
        tabView_.GetButtonsForm().Send(WM_COMMAND, id);
        return true;
    case ID_DEFRAG_CHECKED:
    case ID_DEFRAG_HIGHLIGHTED:
        // Reflected, so that a page which has no use for it doesn't hand it back up.
        tabView_.GetCurrentPage().Send(OCM_COMMAND, id, tabView_.GetCurrentPage().Handle());
        return true;
    default:
        return driveMap_.OnCommand(id);
    }
}

void CFrameForms::RefreshOperationUI() {
    const SPageModes modes = GetPageModes(GetActivePage());
    if (modes.button)
        tabView_.GetButtonsForm().SetMode(*modes.button);
    navigator_->GetDriveMap().GetSelectionHandler().SetDisplayMode(modes.map);
    driveMap_.MapForm().Redraw();
}

SActivePage CFrameForms::GetActivePage() const {
    if (tabView_.GetCurrentPage() == fileListForm_)
        return DescribeList(SActivePage::EKind::FileList, fileListForm_);
    if (tabView_.GetCurrentPage() == selectedBlocksForm_)
        return DescribeList(SActivePage::EKind::SelectedBlocks, selectedBlocksForm_);
    if (tabView_.GetCurrentPage() == searchForm_) {
        return searchForm_.ShowsResults()
                   ? DescribeList(SActivePage::EKind::SearchResults, searchForm_.GetResultsPage())
                   : SActivePage{SActivePage::EKind::SearchParameters};
    }
    if (driveMap_.IsLegendTab(tabView_.GetCurrentPage()))
        return {SActivePage::EKind::Legend};
    return {SActivePage::EKind::Drive};
}

void CFrameForms::ShowFinalStatus(wchar_t letter, const std::shared_ptr<IStatus>& status) {
    progressDlg_.Close();
    driveOperationsForm_.ShowOperationStatus(letter, status);
    driveListForm_.ShowOperationStatus(letter, status);
}

void CFrameForms::ShowTaskFinished() {
    progressDlg_.Close();
    tabView_.Redraw();
}

void CFrameForms::MoveProgressDialogBy(CSize offset) const {
    if (progressDlg_.IsVisible())
        progressDlg_.Move(progressDlg_.Bounds().Offset(offset.cx, offset.cy));
}
