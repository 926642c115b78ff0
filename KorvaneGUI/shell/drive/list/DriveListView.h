#pragma once

#include <optional>

#include "WinKit/ui/Window.h"
#include "WinKit/ui/controls/ListView.h"

// The drive list's control: its context menu, and the lock on input while an operation runs. Each row's data is its
// drive letter.
class CDriveListView : public CWindow {
public:
    CListViewRef List() const { return CListViewRef(handle_); }

    void SetBusy(bool busy) { busy_ = busy; }

    wchar_t LetterOf(int row) const { return static_cast<wchar_t>(List().RowData(row)); }
    std::optional<int> FindRow(wchar_t letter) const;
    // Keeps the rows in the order of their letters.
    void InsertRow(wchar_t letter, int image) const;
    // Makes the row the only selected one.
    void SelectItem(int row) const;

private:
    MessageResult OnMessage(const SMessage& message) override;
    void OnContextMenu(CPoint point) const;
    CPoint KeyboardMenuPoint() const;
    void PrepareContextMenu(HMENU menu) const;

    bool busy_ = false;
};
