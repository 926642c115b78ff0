#pragma once

#include <map>
#include <optional>
#include <string>

#include "KorvaneGUI/filelists/view/CheckGlyphs.h"
#include "KorvaneGUI/filelists/view/CheckboxHeader.h"
#include "KorvaneGUI/filelists/view/FileListMenu.h"
#include "KorvaneGUI/filelists/view/ListViewState.h"
#include "KorvaneGUI/filelists/view/RecordOrder.h"
#include "KorvaneGUI/filelists/view/VirtualListView.h"
#include "WinKit/Signal.h"

// The control of every file list: a check mark, name, fragments, size and folder for each record, or else one row with
// a message. The commands of its context menu go to its parent.
class CFilesListViewImpl : public Common::CVirtualListViewImpl {
public:
    CFilesListViewImpl();

    void SubclassWindow(HWND list);

    // These three clear every check mark; the first two keep the rows sorted.
    void SetRecords(FragmentedFiles records);
    void AddRecords(FragmentedFiles records);
    void ShowMessage(std::wstring text);
    // Replaces the rows by records that are in order already, and keeps the check marks and the header's box.
    void SetSortedRecords(FragmentedFiles records);
    bool ShowsMessage() const { return !header_.HasCheckBox(); }

    // Sets the header's box, and with it the check mark of every row.
    void SetHeaderCheck(bool checked);

    SSortState GetSort() const { return sort_; }
    // Takes effect when the list is next filled.
    void SetSort(SSortState sort);
    ListViewState CaptureListViewState() const;
    void ApplyListViewState(const ListViewState& state);
    // Applies the stored widths and sort order, if there are any.
    void LoadConfiguration();

    // A locked list and its header ignore the mouse and the keyboard.
    void SetLocked(bool locked);
    void EnableContextMenu(bool enabled) { contextMenuEnabled_ = enabled; }

private:
    std::wstring GetItemText(int column, int row) const override;
    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnNotify(NMHDR& header) override;
    MessageResult OnReflected(const SMessage& message) override;

    std::map<int, int> ColumnWidths() const;
    void SetColumnWidths(const std::map<int, int>& widths) const;
    void FitColumnsWhileEmpty();
    void OnColumnClick(EFileColumn column);
    void DoSort(FragmentedFiles& records);
    void ShowRecords(FragmentedFiles records);
    MessageResult OnLButtonDown(const SMessage& message);
    bool OnRButtonDown(CPoint point);
    void OnContextMenu(CPoint point);
    void OnItemActivate() const;
    LRESULT OnCustomDraw(const NMLVCUSTOMDRAW& draw) const;
    void OnPaint(HDC dc) const;
    void DoPaint(HDC dc, const CRect& area) const;

    Common::CCheckboxHorzHeaderCtrl header_;
    CCheckGlyphs glyphs_;
    CFileListMenu menu_;
    SSortState sort_;
    CRecordOrder order_;
    std::wstring message_;
    // While there are no records, the widths that the columns have for them.
    std::optional<std::map<int, int>> recordWidths_;
    bool fitHeld_ = false;  // a change of widths resizes the list, which is not to be fitted again meanwhile
    bool contextMenuEnabled_ = true;
    CConnections connections_;
};
