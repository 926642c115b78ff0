#include "WinKit/ui/controls/ListView.h"

namespace {

// The control's structures serve for reading too, so their text is not const.
wchar_t* Lend(const std::wstring& text) {
    return const_cast<wchar_t*>(text.c_str());
}

}  // namespace

void CListViewRef::AddColumn(const std::wstring& title, int width, int format) const {
    const LVCOLUMNW column{
        .mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT, .fmt = format, .cx = width, .pszText = Lend(title)};
    Send(LVM_INSERTCOLUMNW, ColumnCount(), &column);
}

// Through the header, since a list view may reset the alignment and the sort arrow along with a column's text.
void CListViewRef::SetColumnTitle(int column, const std::wstring& title) const {
    HDITEMW item{.mask = HDI_FORMAT};
    if (!Header().Send(HDM_GETITEMW, column, &item))
        return;
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = Lend(title);
    item.fmt |= HDF_STRING;
    Header().Send(HDM_SETITEMW, column, &item);
}

int CListViewRef::InsertRow(int row, const std::wstring& text, LPARAM data, int image) const {
    const LVITEMW item{.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM,
                       .iItem = row,
                       .pszText = Lend(text),
                       .iImage = image,
                       .lParam = data};
    return Send(LVM_INSERTITEMW, 0, &item);
}

void CListViewRef::SetCellText(int row, int column, const std::wstring& text) const {
    const LVITEMW item{.iSubItem = column, .pszText = Lend(text)};
    Send(LVM_SETITEMTEXTW, row, &item);
}

CRect CListViewRef::CellRect(int row, int column, int part) const {
    CRect rect{part, column, 0, 0};
    return Send(LVM_GETSUBITEMRECT, row, &rect) ? rect : CRect{};
}

LPARAM CListViewRef::RowData(int row) const {
    LVITEMW item{.mask = LVIF_PARAM, .iItem = row};
    Send(LVM_GETITEMW, 0, &item);
    return item.lParam;
}

void CListViewRef::SetRowState(int row, UINT state, UINT mask) const {
    const LVITEMW item{.state = state, .stateMask = mask};
    Send(LVM_SETITEMSTATE, row, &item);
}

std::vector<int> CListViewRef::SelectedRows() const {
    std::vector<int> rows;
    for (int row = NextRow(LVNI_SELECTED); row >= 0; row = NextRow(LVNI_SELECTED, row))
        rows.push_back(row);
    return rows;
}
