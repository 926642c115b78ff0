#include "KorvaneGUI/filelists/view/FilesListView.h"

#include <utility>

#include "KorvaneGUI/filelists/view/FileColumns.h"
#include "KorvaneGUI/filelists/view/RowScrolling.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ScopeExit.h"
#include "WinKit/ui/DeviceContext.h"

namespace {

constexpr int kCheckColumn = static_cast<int>(EFileColumn::Check);

}  // namespace

CFilesListViewImpl::CFilesListViewImpl() : header_(kCheckColumn), menu_(*this) {}

void CFilesListViewImpl::SubclassWindow(HWND list) {
    Subclass(list);
    List().AddExtendedStyle(LVS_EX_GRIDLINES);
    InsertFileColumns(List());
    glyphs_.Attach(List(), kCheckColumn);
    header_.Subclass(List().Header());
    header_.ModifyStyle(0, HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    header_.ShowHeaderCheckBox(true);
    connections_ += header_.CheckBoxClickedSignal.Connect([this](bool checked) { SetHeaderCheck(checked); });
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { SetFileColumnTitles(List()); });
}

void CFilesListViewImpl::SetRecords(FragmentedFiles records) {
    DoSort(records);
    ShowRecords(std::move(records));
    SetHeaderCheck(false);
}

void CFilesListViewImpl::SetSortedRecords(FragmentedFiles records) {
    order_.Forget();
    ShowRecords(std::move(records));
}

void CFilesListViewImpl::ShowRecords(FragmentedFiles records) {
    ClearSelection();
    header_.ShowHeaderCheckBox(true);
    records_ = std::move(records);
    Send(LVM_SETITEMCOUNT, records_.size());
    FitColumnsWhileEmpty();
    Invalidate();
}

void CFilesListViewImpl::AddRecords(FragmentedFiles records) {
    ClearSelection();
    header_.ShowHeaderCheckBox(true);
    order_.Merge(records_, std::move(records), sort_);
    Send(LVM_SETITEMCOUNT, records_.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    FitColumnsWhileEmpty();
    SetHeaderCheck(false);
    Invalidate();
}

void CFilesListViewImpl::ShowMessage(std::wstring text) {
    ClearSelection();
    header_.ShowHeaderCheckBox(false);
    message_ = std::move(text);
    records_.clear();
    order_.Forget();
    Send(LVM_SETITEMCOUNT, 1);
    // The row of the message shows where the focus is when the user tabs onto the list.
    List().SetRowState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    FitColumnsWhileEmpty();
    ClearChecked();
    Invalidate();
}

std::wstring CFilesListViewImpl::GetItemText(int column, int row) const {
    if (HasRecord(row))
        return CellText(*records_[row], EFileColumn{column});
    return ShowsMessage() && EFileColumn{column} == EFileColumn::Name ? message_ : std::wstring{};
}

void CFilesListViewImpl::SetHeaderCheck(bool checked) {
    header_.SetCheck(checked);
    if (checked)
        SetChecked(records_, true);
    else
        ClearChecked();
}

void CFilesListViewImpl::SetSort(SSortState sort) {
    // Only a click puts an arrow up, but one that is no longer true has to go.
    if (std::exchange(sort_, sort) != sort)
        header_.SetSortArrow({});
}

void CFilesListViewImpl::OnColumnClick(EFileColumn column) {
    const bool reverse = sort_ == SSortState{column, ESortOrder::Ascending};
    sort_ = {column, reverse ? ESortOrder::Descending : ESortOrder::Ascending};
    ClearSelection();
    DoSort(records_);
    header_.SetSortArrow(sort_);
    // The arrow would cut a title that has just room enough without it.
    const int index = static_cast<int>(column);
    if (const int needed = header_.WidthWithArrow(index); List().ColumnWidth(index) < needed)
        List().SetColumnWidth(index, needed);
    Invalidate();
}

void CFilesListViewImpl::DoSort(FragmentedFiles& records) {
    const CStopwatch stopwatch;
    order_.Sort(records, sort_);
    LOG(1, L"Sorting %d elements took %0.4f seconds", static_cast<int>(records.size()), stopwatch.GetElapsedSeconds());
}

ListViewState CFilesListViewImpl::CaptureListViewState() const {
    return {.widths = recordWidths_ ? *recordWidths_ : ColumnWidths(), .sort = sort_};
}

void CFilesListViewImpl::ApplyListViewState(const ListViewState& state) {
    // A list that a wider column gives a scroll bar is resized, and would be fitted before the widths are all in.
    {
        fitHeld_ = true;
        const ScopeExit done([this] { fitHeld_ = false; });
        for (const auto& [column, width] : state.widths) {
            List().SetColumnWidth(column, LOWORD(width));
            if (recordWidths_ && recordWidths_->contains(column))
                (*recordWidths_)[column] = List().ColumnWidth(column);
        }
    }
    FitColumnsWhileEmpty();
    SetSort(state.sort);
}

std::map<int, int> CFilesListViewImpl::ColumnWidths() const {
    std::map<int, int> widths;
    for (int column = 0; column < List().ColumnCount(); ++column)
        widths[column] = List().ColumnWidth(column);
    return widths;
}

void CFilesListViewImpl::SetColumnWidths(const std::map<int, int>& widths) const {
    for (const auto& [column, width] : widths)
        List().SetColumnWidth(column, width);
}

// Columns wider than the list would give a list without records a horizontal scroll bar, and nothing to scroll to.
// They are narrowed for the while, and the widths that they have for records are what is kept and stored.
void CFilesListViewImpl::FitColumnsWhileEmpty() {
    if (fitHeld_)
        return;
    fitHeld_ = true;
    const ScopeExit done([this] { fitHeld_ = false; });
    if (!records_.empty()) {
        if (const auto widths = std::exchange(recordWidths_, std::nullopt))
            SetColumnWidths(*widths);
        return;
    }
    if (!recordWidths_)
        recordWidths_ = ColumnWidths();
    SetColumnWidths(NarrowWidthsToFit(*recordWidths_, ClientRect().Width()));
}

void CFilesListViewImpl::LoadConfiguration() {
    if (const auto state = CRecallFileListViewConfigurationImpl::Load())
        ApplyListViewState(*state);
}

void CFilesListViewImpl::SetLocked(bool locked) {
    header_.SetLocked(locked);
    if (locked)
        ForgetHeldKeys();
}

MessageResult CFilesListViewImpl::OnMessage(const SMessage& message) {
    if (header_.IsLocked() && message.IsUserInput())
        return 0;
    switch (message.id) {
    case WM_VSCROLL:
        return ScrollByRows(List(), LOWORD(message.wParam)) ? MessageResult(0) : kNotHandled;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnLButtonDown(message);
    case WM_GETDLGCODE:
        // Enter activates a row, and is not for the dialog manager.
        return Default(message) | (message.wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0);
    case WM_RBUTTONDOWN:
        return OnRButtonDown(message.Point()) ? MessageResult(0) : CVirtualListViewImpl::OnMessage(message);
    case WM_CONTEXTMENU:
        OnContextMenu(message.Point());
        return 0;
    case WM_MENUCOMMAND:
        menu_.OnMenuCommand(reinterpret_cast<HMENU>(message.lParam), static_cast<int>(message.wParam));
        return 0;
    case WM_COMMAND:
        return Forward(message, Parent());
    case WM_SIZE: {
        const MessageResult result = Default(message);
        FitColumnsWhileEmpty();
        return result;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        OnPaint(reinterpret_cast<HDC>(message.wParam));
        return 0;
    default:
        return CVirtualListViewImpl::OnMessage(message);
    }
}

// A width that the user sets while the columns are narrowed is the one that the records get; the others stay.
MessageResult CFilesListViewImpl::OnNotify(NMHDR& header) {
    if (header.code == HDN_ITEMCHANGEDW && recordWidths_ && !fitHeld_) {
        const auto& change = NotificationAs<NMHEADERW>(header);
        if (change.pitem && change.pitem->mask & HDI_WIDTH && recordWidths_->contains(change.iItem))
            (*recordWidths_)[change.iItem] = change.pitem->cxy;
    }
    return kNotHandled;
}

// A click on a check mark leaves the selection alone, and the second one of a double click does nothing.
MessageResult CFilesListViewImpl::OnLButtonDown(const SMessage& message) {
    const int row = glyphs_.HitTestCheckGlyph(message.Point());
    if (row < 0)
        return kNotHandled;
    if (message.id == WM_LBUTTONDOWN)
        ToggleChecked(row);
    return 0;
}

// The control selects a row for a right click on its name only, and takes one on its check box for a click beside the
// rows, which clears the selection. The row is selected here instead, as a click on its name would, and the menu
// follows when the button is released. Returns whether the click was on a check box.
bool CFilesListViewImpl::OnRButtonDown(CPoint point) {
    const int row = glyphs_.HitTestCheckCell(point);
    if (!HasRecord(row))
        return false;
    ::SetFocus(handle_);
    if (!List().RowState(row, LVIS_SELECTED)) {
        const IFragmentedFileInfo* const clicked = records_[row].get();
        SelectRecords([clicked](const IFragmentedFileInfo& record) { return &record == clicked; });
    }
    List().SetRowState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    return true;
}

void CFilesListViewImpl::OnContextMenu(CPoint point) {
    if (contextMenuEnabled_ && !records_.empty() && ClientRect().Contains(ToClient(point)) &&
        !header_.ScreenRect().Contains(point))
        menu_.Show(point);
}

MessageResult CFilesListViewImpl::OnReflected(const SMessage& message) {
    if (message.id != WM_NOTIFY)
        return kNotHandled;
    switch (message.Data<NMHDR>().code) {
    case LVN_COLUMNCLICK:
        OnColumnClick(EFileColumn{message.Data<NMLISTVIEW>().iSubItem});
        return 0;
    case LVN_ITEMACTIVATE:
        OnItemActivate();
        return 0;
    case NM_CUSTOMDRAW:
        return OnCustomDraw(message.Data<NMLVCUSTOMDRAW>());
    default:
        return CVirtualListViewImpl::OnReflected(message);
    }
}

void CFilesListViewImpl::OnItemActivate() const {
    Post(WM_COMMAND, IsChecked(List().NextRow(LVNI_FOCUSED)) ? ID_UNCHECK_HIGHLIGHTED : ID_CHECK_HIGHLIGHTED);
}

LRESULT CFilesListViewImpl::OnCustomDraw(const NMLVCUSTOMDRAW& draw) const {
    const DWORD stage = draw.nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (stage == CDDS_ITEMPREPAINT)
        return CDRF_NOTIFYSUBITEMDRAW;
    const int row = static_cast<int>(draw.nmcd.dwItemSpec);
    if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM) || draw.iSubItem != kCheckColumn || !HasRecord(row))
        return CDRF_DODEFAULT;
    glyphs_.Draw(draw.nmcd.hdc, row, IsChecked(row));
    return CDRF_SKIPDEFAULT;
}

void CFilesListViewImpl::OnPaint(HDC dc) const {
    if (dc) {
        DoPaint(dc, ClientRect());
    } else {
        const CPaintDC paint(handle_);
        DoPaint(paint, paint.DirtyRect());
    }
}

// The control paints off screen, and the copy spares the header, so that neither flickers.
void CFilesListViewImpl::DoPaint(HDC dc, const CRect& area) const {
    const CRect header = header_.Bounds();
    ::ExcludeClipRect(dc, header.left, header.top, header.right, header.bottom);
    const CBufferedDC buffer(dc, area);
    buffer.Fill(area, ::GetSysColor(COLOR_WINDOW));
    Default({WM_PAINT, reinterpret_cast<WPARAM>(HDC{buffer})});
}
