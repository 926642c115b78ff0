#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "WinKit/ui/WindowRef.h"

// A list view in report mode. A class that subclasses one makes this from its own handle.
class CListViewRef : public CWindowRef {
public:
    static constexpr int kAllRows = -1;

    explicit CListViewRef(HWND handle = nullptr) : CWindowRef(handle) {}

    void AddExtendedStyle(DWORD style) const { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, style, style); }
    // The list destroys the images with itself unless it has LVS_SHAREIMAGELISTS.
    void SetSmallImages(HIMAGELIST images) const { Send(LVM_SETIMAGELIST, LVSIL_SMALL, images); }

    CWindowRef Header() const { return reinterpret_cast<HWND>(Send(LVM_GETHEADER)); }
    int ColumnCount() const { return Header().Send(HDM_GETITEMCOUNT); }
    void AddColumn(const std::wstring& title, int width, int format = LVCFMT_LEFT) const;
    void SetColumnTitle(int column, const std::wstring& title) const;
    int ColumnWidth(int column) const { return Send(LVM_GETCOLUMNWIDTH, column); }
    void SetColumnWidth(int column, int width) const { Send(LVM_SETCOLUMNWIDTH, column, width); }

    int RowCount() const { return Send(LVM_GETITEMCOUNT); }
    // Both return the new row's index.
    int InsertRow(int row, const std::wstring& text, LPARAM data = 0, int image = I_IMAGENONE) const;
    int AddRow(const std::wstring& text, LPARAM data = 0, int image = I_IMAGENONE) const {
        return InsertRow(RowCount(), text, data, image);
    }
    void DeleteRow(int row) const { Send(LVM_DELETEITEM, row); }
    void Clear() const { Send(LVM_DELETEALLITEMS); }
    void EnsureVisible(int row) const { Send(LVM_ENSUREVISIBLE, row, FALSE); }

    void SetCellText(int row, int column, const std::wstring& text) const;
    CRect CellRect(int row, int column, int part = LVIR_BOUNDS) const;
    LPARAM RowData(int row) const;

    UINT RowState(int row, UINT mask) const { return Send(LVM_GETITEMSTATE, row, mask); }
    void SetRowState(int row, UINT state, UINT mask) const;
    bool IsRowChecked(int row) const { return RowState(row, LVIS_STATEIMAGEMASK) == kChecked; }
    void CheckRow(int row, bool checked) const {
        SetRowState(row, checked ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
    }
    void SelectRow(int row, bool selected = true) const {
        SetRowState(row, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // The first row after the given one that has the LVNI_ flags, or -1.
    int NextRow(UINT flags, int after = -1) const { return Send(LVM_GETNEXTITEM, after, flags); }
    std::vector<int> SelectedRows() const;

private:
    static constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
    static constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);
};
