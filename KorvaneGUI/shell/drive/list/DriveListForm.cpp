#include "KorvaneGUI/shell/drive/list/DriveListForm.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/controls/image/ShellIcons.h"
#include "KorvaneGUI/shell/drive/list/ColumnFit.h"
#include "KorvaneGUI/shell/drive/list/DriveListTexts.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/system/System.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/FragmentedPercent.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeUtils.h"
#include "WinKit/ScopeExit.h"

namespace {

constexpr int kDriveLetters = 26;

// In the order of EColumn.
constexpr struct {
    UINT title;
    int width;
    int alignment;
    ECut cut = ECut::Title;  // names of drives and statuses read well enough when cut short; figures don't
} kColumns[] = {
    {IDS_COLUMN_DRIVE, 150, LVCFMT_LEFT, ECut::Cells},
    {IDS_COLUMN_FILE_SYSTEM, 80, LVCFMT_LEFT},
    {IDS_COLUMN_CAPACITY, 80, LVCFMT_RIGHT},
    {IDS_COLUMN_USED, 100, LVCFMT_RIGHT},
    {IDS_COLUMN_FREE_SPACE, 100, LVCFMT_RIGHT},
    {IDS_COLUMN_FRAGMENTATION, 90, LVCFMT_RIGHT},
    {IDS_COLUMN_STATUS, 170, LVCFMT_LEFT, ECut::Cells},
};

int ImageOf(wchar_t letter) {
    return letter - L'A';
}

int TextWidth(const CListViewRef& list, const std::wstring& text) {
    return static_cast<int>(list.Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

std::wstring CellText(const CListViewRef& list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item{.iSubItem = column, .pszText = text, .cchTextMax = static_cast<int>(std::size(text))};
    list.Send(LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// What the title and the cells of each column take, with the room around them that the control keeps.
std::vector<SColumnNeeds> ColumnNeeds(const CListViewRef& list) {
    constexpr int kPadding = 14;
    const int around = ScaleX(kPadding);
    std::vector<SColumnNeeds> needs;
    for (size_t column = 0; column < std::size(kColumns); ++column) {
        const int icon = column == 0 ? ::GetSystemMetrics(SM_CXSMICON) : 0;
        int widest = 0;
        for (int row = 0; row < list.RowCount(); ++row)
            widest = std::max(widest, TextWidth(list, CellText(list, row, static_cast<int>(column))));
        needs.push_back({.designed = ScaleX(kColumns[column].width),
                         .title = TextWidth(list, LoadText(kColumns[column].title)) + icon + around,
                         .cells = widest + icon + around,
                         .cut = kColumns[column].cut});
    }
    return needs;
}

}  // namespace

CDriveListForm::CDriveListForm() : CDialog(IDD_DRIVE_LIST), defaultLetter_(GetSystemVolumeId()) {}

void CDriveListForm::OnInitDialog() {
    Anchor(IDC_DRIVE_LIST, kSizeX | kSizeY);
    listView_.Subclass(Item(IDC_DRIVE_LIST));
    const CListViewRef list = listView_.List();
    list.AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (const auto& column : kColumns)
        list.AddColumn(LoadText(column.title), ScaleX(column.width), column.alignment);

    const int iconSide = ::GetSystemMetrics(SM_CXSMICON);
    icons_ = ::ImageList_Create(iconSide, iconSide, ILC_COLOR32 | ILC_MASK, kDriveLetters, 0);
    ::ImageList_SetImageCount(icons_, kDriveLetters);
    list.SetSmallImages(icons_);
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
}

void CDriveListForm::Initialize(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    if (!navigator_)
        return;
    connections_ += navigator_->VolumesChangedSignal.Connect([this] { OnVolumesMapChange(); });
    connections_ += navigator_->CurrentVolumeChangedSignal.Connect([this](auto&&...) { SelectCurrentVolumeRow(); });
    connections_ += navigator_->SelectCurrentVolumeSignal.Connect([this] { SelectCurrentVolumeRow(); });
    connections_ +=
        navigator_->StatusChangedSignal.Connect(std::bind_front(&CDriveListForm::ShowOperationStatus, this));
    connections_ += navigator_->FileListInfoSignal.Connect(std::bind_front(&CDriveListForm::OnFileListInfo, this));
    connections_ += navigator_->PropertiesChangedSignal.Connect([this](wchar_t letter, const auto& volume) {
        UpdateDriveInformation(letter, volume->GetProperties());
        FitColumns();
    });
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] {
        listView_.SetBusy(true);
        SelectCurrentVolumeRow();
    });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { listView_.SetBusy(false); });
    OnVolumesMapChange();
}

MessageResult CDriveListForm::OnMessage(const SMessage& message) {
    if (message.id == WM_COMMAND)
        return Forward(message, Parent());
    if (message.id == WM_SIZE) {
        FitColumns();
        KeepCurrentRowInView();
        NeededHeightSignal(GetNeededHeight());
    } else if (message.id == WM_DESTROY)
        connections_.Clear();
    return kNotHandled;
}

MessageResult CDriveListForm::OnNotify(NMHDR& header) {
    if (header.code == LVN_ITEMCHANGED && navigator_ && !selecting_) {
        const auto& change = NotificationAs<NMLISTVIEW>(header);
        if ((change.uOldState ^ change.uNewState) & LVIS_SELECTED)
            OnSelectionChanged();
    }
    return kNotHandled;
}

void CDriveListForm::OnLanguageChanged() {
    for (size_t column = 0; column < std::size(kColumns); ++column)
        listView_.List().SetColumnTitle(column, LoadText(kColumns[column].title));
    for (const auto& [letter, row] : rows_) {
        SetCell(letter, EColumn::Status, row.status->GetText());
        if (const auto volume = navigator_->GetVolume(letter); volume && !volume->IsAnalyzed())
            SetCell(letter, EColumn::Fragmentation, LoadText(IDS_FRAGMENTATION_UNKNOWN));
    }
    if (navigator_)
        OnVolumesMapChange();
}

// The widths follow the texts when the list is filled or resized, not at every change of a status, so that they don't
// shift during a run. Room for a vertical scroll bar is kept as soon as the rows need one, before the control has
// shown it: a list that had just taken more rows would otherwise show a horizontal bar until its columns were fitted
// again.
void CDriveListForm::FitColumns() const {
    const CListViewRef list = listView_.List();
    int room = listView_.ClientRect().Width();
    const bool rowsNeedScrolling = list.RowCount() > static_cast<int>(list.Send(LVM_GETCOUNTPERPAGE));
    if (rowsNeedScrolling && !(listView_.Style() & WS_VSCROLL))
        room -= ::GetSystemMetrics(SM_CXVSCROLL);
    const std::vector<int> widths = FitColumnWidths(ColumnNeeds(list), room);
    for (size_t column = 0; column < widths.size(); ++column)
        list.SetColumnWidth(static_cast<int>(column), widths[column]);
}

// A list cut down to a row and a half would otherwise hide the current drive's row behind the lower edge.
void CDriveListForm::KeepCurrentRowInView() const {
    if (!navigator_)
        return;
    if (const auto row = listView_.FindRow(navigator_->GetCurrentLetter()))
        listView_.List().EnsureVisible(*row);
}

// The header and the rows, and around them the list's border, its horizontal scroll bar when it shows one and the
// form's margins.
int CDriveListForm::GetNeededHeight() const {
    const CListViewRef list = listView_.List();
    CRect row;
    row.left = LVIR_BOUNDS;
    const bool hasRows = list.RowCount() > 0 && list.Send(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const int rows = hasRows ? list.RowCount() * row.Height() : 0;
    return list.Header().Bounds().Height() + rows + ClientRect().Height() - listView_.ClientRect().Height();
}

void CDriveListForm::OnVolumesMapChange() {
    const auto volumes = navigator_->GetVolumes();
    const bool defaultArrives = volumes.contains(defaultLetter_) && !rows_.contains(defaultLetter_);
    listView_.Send(WM_SETREDRAW, FALSE);
    for (int row = listView_.List().RowCount() - 1; row >= 0; --row) {
        if (!volumes.contains(listView_.LetterOf(row)))
            RemoveRow(row);
    }
    for (const auto& [letter, volume] : volumes) {
        if (!rows_.contains(letter))
            AddRow(letter, *volume);
        UpdateDriveInformation(letter, volume->GetProperties());
        ::ImageList_ReplaceIcon(icons_, ImageOf(letter), GetSmallDriveIcon(letter).Get());
    }
    FitColumns();
    listView_.Send(WM_SETREDRAW, TRUE);
    listView_.Invalidate();

    if (defaultArrives) {
        LOG(1, L"Select default volume %c.", defaultLetter_);
        SelectRowOf(defaultLetter_);
    }
    NeededHeightSignal(GetNeededHeight());
}

void CDriveListForm::AddRow(wchar_t letter, const CVolume& volume) {
    const StatusPtr status = volume.GetLastStatus();
    rows_[letter] = {status};
    listView_.InsertRow(letter, ImageOf(letter));
    SetCell(letter, EColumn::Status, status->GetResultText());
    if (!volume.IsAnalyzed())
        SetCell(letter, EColumn::Fragmentation, LoadText(IDS_FRAGMENTATION_UNKNOWN));
}

// A row that is deleted while selected would leave the selection without a notification.
void CDriveListForm::RemoveRow(int row) {
    rows_.erase(listView_.LetterOf(row));
    listView_.List().SelectRow(row, false);
    listView_.List().DeleteRow(row);
}

void CDriveListForm::SetCell(wchar_t letter, EColumn column, const std::wstring& text) const {
    if (const auto row = listView_.FindRow(letter))
        listView_.List().SetCellText(*row, static_cast<int>(column), text);
}

void CDriveListForm::UpdateDriveInformation(wchar_t letter, const SVolumeProperties& properties) const {
    const int64_t size = properties.size;
    SetCell(letter, EColumn::Drive, VolumeUtils::GetVolumeDisplayName(properties));
    SetCell(letter, EColumn::FileSystem, GetFileSystemText(properties.fileSystem));
    SetCell(letter, EColumn::Capacity, GetSpaceText(IDS_CAPACITY_FORMAT, size, size));
    SetCell(letter, EColumn::Used, GetSpaceText(IDS_USED_SPACE_FORMAT, size - properties.freeBytes, size));
    SetCell(letter, EColumn::FreeSpace, GetSpaceText(IDS_FREE_SPACE_FORMAT, properties.freeBytes, size));
}

void CDriveListForm::ShowOperationStatus(wchar_t letter, const StatusPtr& status) {
    if (rows_.contains(letter)) {
        rows_[letter].status = status;
        SetCell(letter, EColumn::Status, status->GetText());
        FollowAnalysis(letter, *status);
    }
    if (!navigator_)
        return;
    for (const PendingOperation& entry : navigator_->GetDefragSchedule().GetEntries()) {
        // Another drive may have taken the letter since.
        if (navigator_->GetVolume(entry.volume->GetLetter()) == entry.volume)
            SetCell(entry.volume->GetLetter(), EColumn::Status, GetQueuedText(entry.kind));
    }
}

void CDriveListForm::FollowAnalysis(wchar_t letter, const IStatus& status) {
    if (!IsAnalysis(status.GetOperationType()))
        return;
    if (status.GetState() == EOperationState::Started) {
        rows_[letter].showFragmentation = false;
        SetCell(letter, EColumn::Fragmentation, LoadText(IDS_FRAGMENTATION_UNKNOWN));
    } else if (const auto volume = navigator_->GetVolume(letter);
               volume && status.GetState() == EOperationState::Finished) {
        rows_[letter].showFragmentation = true;
        ShowFragmentation(*volume, volume->GetFragmentationStats());
    }
}

void CDriveListForm::OnFileListInfo(wchar_t letter, const FileListInfo& info) const {
    const auto volume = navigator_->GetVolume(letter);
    if (volume && volume->IsAnalyzed() && rows_.contains(letter) && rows_.at(letter).showFragmentation)
        ShowFragmentation(*volume, info);
}

void CDriveListForm::ShowFragmentation(const CVolume& volume, const FileListInfo& info) const {
    const double percent = GetFragmentedPercent(info.bytes, volume.GetProperties());
    SetCell(volume.GetLetter(), EColumn::Fragmentation, Format(L"%.0f%%", percent));
}

std::vector<std::shared_ptr<CVolume>> CDriveListForm::GetSelectedVolumes() const {
    std::vector<std::shared_ptr<CVolume>> volumes;
    for (const int row : listView_.List().SelectedRows()) {
        if (auto volume = navigator_->GetVolume(listView_.LetterOf(row)))
            volumes.push_back(std::move(volume));
    }
    return volumes;
}

void CDriveListForm::OnSelectionChanged() {
    const auto volumes = GetSelectedVolumes();
    if (!volumes.empty())
        WhileSelecting([&] { navigator_->SelectVolume(volumes.front()->GetLetter()); });
    navigator_->SelectedVolumesChangedSignal(volumes);
}

// The rows are deselected one by one; none of the selections on the way may become the current volume.
void CDriveListForm::SelectRowOf(wchar_t letter) {
    if (const auto row = listView_.FindRow(letter)) {
        WhileSelecting([&] { listView_.SelectItem(*row); });
        OnSelectionChanged();
    }
}

void CDriveListForm::SelectCurrentVolumeRow() {
    if (!selecting_)
        SelectRowOf(navigator_->GetCurrentLetter());
}

void CDriveListForm::WhileSelecting(const std::function<void()>& action) {
    const ScopeExit restore([this, before = std::exchange(selecting_, true)] { selecting_ = before; });
    action();
}
