#include "shredder/forms/ShredTree.h"

#include <algorithm>
#include <iterator>

#include "shredder/files/FileFacts.h"
#include "shredder/settings/Texts.h"

namespace {

enum EColumn { kName, kSize, kType, kDate };

constexpr COLORREF kChildTextColor = RGB(128, 128, 128);
constexpr COLORREF kFocusedSelectionColor = 0xFFDBBF;

// The tree's colours, in place of the system's highlight.
void SetTreeColors(NMLVCUSTOMDRAW& draw, bool isChild, bool selected, bool focused) {
    draw.nmcd.uItemState &= ~(CDIS_SELECTED | CDIS_FOCUS);
    draw.clrText = isChild ? kChildTextColor : ::GetSysColor(COLOR_WINDOWTEXT);
    if (selected)
        draw.clrTextBk = focused ? kFocusedSelectionColor : ::GetSysColor(COLOR_BTNFACE);
}

void DrawButton(CDCRef dc, CPoint center, bool open) {
    const CRect dot{center, CSize(1, 1)};
    const COLORREF signColor = ::GetSysColor(COLOR_WINDOWTEXT);
    dc.Frame(dot.Inflated(ScaleX(4), ScaleY(4)), ::GetSysColor(COLOR_BTNSHADOW));
    dc.Fill(dot.Inflated(ScaleX(2), 0), signColor);
    if (!open)
        dc.Fill(dot.Inflated(0, ScaleY(2)), signColor);
}

}  // namespace

CShredTree::SRow CShredTree::SRow::For(const std::wstring& path, int depth) {
    const bool isFolder = FolderExists(path);
    return {.data = {.path = path,
                     .sizeText = isFolder ? std::wstring() : FormatSize(GetFileSize64(path)),
                     .typeText = isFolder ? GetPlainLangText(EText::Folder) : std::wstring(),
                     .dateText = GetFileDate(path)},
            .depth = depth,
            .isFolder = isFolder};
}

bool CShredTree::SRow::CanOpen() {
    if (!hasChildren)
        hasChildren = isFolder && FolderHasEntries(data.path);
    return *hasChildren;
}

void CShredTree::Attach(HWND listView) {
    Subclass(listView);
    const CListViewRef list = List();
    list.AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    list.SetSmallImages(GetSystemImages());
    list.AddColumn(GetPlainLangText(EText::Name), ScaleX(310));
    list.AddColumn(GetPlainLangText(EText::Size), ScaleX(80), LVCFMT_RIGHT);
    list.AddColumn(GetPlainLangText(EText::Type), ScaleX(100));
    list.AddColumn(GetPlainLangText(EText::DateModified), ScaleX(100));
    FitNameColumn();
}

void CShredTree::AddEntry(const std::wstring& path) {
    rows_.push_back(SRow::For(path, 0));
    ShowRows();
}

std::vector<TShredNodeData> CShredTree::Entries() const {
    std::vector<TShredNodeData> entries;
    for (const SRow& row : rows_) {
        if (row.depth == 0)
            entries.push_back(row.data);
    }
    return entries;
}

void CShredTree::RemoveShredded(const std::vector<TShredNodeData>& entries) {
    List().SelectRow(CListViewRef::kAllRows, false);
    auto entry = entries.begin();
    for (int row = 0; row < std::ssize(rows_);) {
        const bool isThisEntry = entry != entries.end() && entry->path == rows_[row].data.path;
        const bool shredded = isThisEntry && (entry++)->done;
        if (shredded) {
            rows_.erase(rows_.begin() + row, rows_.begin() + EndOfSubtree(row));
            continue;
        }
        ReadAgain(row);
        row = EndOfSubtree(row);
    }
    ShowRows();
}

bool CShredTree::IsEntrySelected() const {
    const int row = SelectedRow();
    return row >= 0 && rows_[row].depth == 0;
}

void CShredTree::RemoveSelectedEntry() {
    if (const int row = SelectedRow(); IsEntrySelected())
        Erase(row, EndOfSubtree(row));
}

void CShredTree::ListFolder(int row) {
    std::vector<SRow> children;
    for (const std::wstring& path : GetFolderEntries(rows_[row].data.path))
        children.push_back(SRow::For(path, rows_[row].depth + 1));
    rows_[row].open = true;
    rows_.insert(rows_.begin() + row + 1, std::move_iterator(children.begin()), std::move_iterator(children.end()));
    ShowRows();
}

void CShredTree::CloseFolder(int row) {
    rows_[row].open = false;
    Erase(row + 1, EndOfSubtree(row));
}

void CShredTree::ReadAgain(int row) {
    SRow& folder = rows_[row];
    if (!folder.isFolder)
        return;
    const bool wasOpen = folder.open;
    CloseFolder(row);
    folder.hasChildren.reset();
    if (wasOpen && folder.CanOpen())
        ListFolder(row);
}

void CShredTree::Toggle(int row) {
    if (rows_[row].open)
        CloseFolder(row);
    else if (rows_[row].CanOpen())
        ListFolder(row);
    Select(row);
}

int CShredTree::EndOfSubtree(int row) const {
    const auto isOutside = [depth = rows_[row].depth](const SRow& other) { return other.depth <= depth; };
    return std::find_if(rows_.begin() + row + 1, rows_.end(), isOutside) - rows_.begin();
}

// The list view keeps its selection by row number, which would then mean another row.
void CShredTree::Erase(int first, int end) {
    List().SelectRow(CListViewRef::kAllRows, false);
    rows_.erase(rows_.begin() + first, rows_.begin() + end);
    ShowRows();
}

void CShredTree::ShowRows() {
    Send(LVM_SETITEMCOUNT, rows_.size(), LVSICF_NOSCROLL);
    FitNameColumn();
    Invalidate();
}

void CShredTree::Select(int row) const {
    List().SetRowState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    List().EnsureVisible(row);
}

MessageResult CShredTree::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_SIZE:
        FitNameColumn();
        return kNotHandled;
    case WM_KEYDOWN:
        return OnKey(message.wParam) ? MessageResult(0) : kNotHandled;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnMouseDown(message) ? MessageResult(0) : kNotHandled;
    default:
        return kNotHandled;
    }
}

MessageResult CShredTree::OnReflected(const SMessage& message) {
    switch (message.id == WM_NOTIFY ? message.Data<NMHDR>().code : 0) {
    case LVN_GETDISPINFOW:
        Describe(message.Data<NMLVDISPINFOW>().item);
        return 0;
    case LVN_ODFINDITEMW:
        return -1;
    case NM_CUSTOMDRAW:
        return DrawNode(message.Data<NMLVCUSTOMDRAW>());
    default:
        return kNotHandled;
    }
}

bool CShredTree::OnKey(WPARAM key) {
    const bool opens = key == VK_RIGHT || key == VK_ADD;
    const bool closes = key == VK_LEFT || key == VK_SUBTRACT;
    if (const int row = SelectedRow(); row >= 0 && (rows_[row].open ? closes : opens))
        Toggle(row);
    return opens || closes;
}

bool CShredTree::OnMouseDown(const SMessage& message) {
    LVHITTESTINFO hit{.pt = message.Point()};
    Send(LVM_SUBITEMHITTEST, 0, &hit);
    const int row = hit.iItem;
    if (row < 0 || row >= std::ssize(rows_) || (message.id == WM_LBUTTONDOWN && !ButtonArea(row).Contains(hit.pt)))
        return false;
    Focus();
    Toggle(row);
    return true;
}

void CShredTree::FitNameColumn() const {
    const CListViewRef list = List();
    const int others = list.ColumnWidth(kSize) + list.ColumnWidth(kType) + list.ColumnWidth(kDate);
    list.SetColumnWidth(kName, std::max(ClientRect().Width() - others, ScaleX(80)));
}

void CShredTree::Describe(LVITEMW& item) {
    if (item.iItem < 0 || item.iItem >= std::ssize(rows_))
        return;
    TShredNodeData& data = rows_[item.iItem].data;
    const int depth = rows_[item.iItem].depth;
    if (data.typeText.empty())
        data.typeText = GetShellTypeName(data.path);
    if (item.mask & LVIF_IMAGE && item.iSubItem == kName) {
        if (data.iconIndex <= 0)
            data.iconIndex = GetSystemIconIndex(data.path);
        item.iImage = data.iconIndex;
    }
    // The first step of indentation makes room for the button.
    if (item.mask & LVIF_INDENT)
        item.iIndent = depth + 1;
    if (item.mask & LVIF_TEXT) {
        const std::wstring name = depth == 0 ? data.path : data.path.substr(data.path.rfind(L'\\') + 1);
        const std::wstring* const cells[] = {&name, &data.sizeText, &data.typeText, &data.dateText};
        ::lstrcpynW(item.pszText, cells[item.iSubItem]->c_str(), item.cchTextMax);
    }
}

LRESULT CShredTree::DrawNode(NMLVCUSTOMDRAW& draw) {
    const int row = draw.nmcd.dwItemSpec;
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (row < 0 || row >= std::ssize(rows_))
        return CDRF_DODEFAULT;
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        SetTreeColors(draw, rows_[row].depth > 0, row == SelectedRow(), HasFocus());
        return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPOSTPAINT)
        return CDRF_DODEFAULT;
    if (row == SelectedRow())
        DrawIcon(draw.nmcd.hdc, row);
    if (rows_[row].CanOpen())
        DrawButton(draw.nmcd.hdc, ButtonArea(row).Center(), rows_[row].open);
    return CDRF_DODEFAULT;
}

// The list view tints a selected row's icon with the highlight, which leaves some icons a blue square.
void CShredTree::DrawIcon(HDC dc, int row) const {
    const CRect area = List().CellRect(row, kName, LVIR_ICON);
    int width = 0;
    int height = 0;
    ::ImageList_GetIconSize(GetSystemImages(), &width, &height);
    CDCRef(dc).Fill(area, ::GetSysColor(COLOR_WINDOW));
    ::ImageList_Draw(GetSystemImages(), rows_[row].data.iconIndex, dc, area.left + (area.Width() - width) / 2,
                     area.top + (area.Height() - height) / 2, ILD_TRANSPARENT);
}

CRect CShredTree::ButtonArea(int row) const {
    const CRect icon = List().CellRect(row, kName, LVIR_ICON);
    return icon.Offset(-icon.Width(), 0);
}
