#pragma once

#include "KorvaneLib/defrag/FileCategory.h"
#include "WinKit/ui/Menu.h"
#include "WinKit/ui/Window.h"
#include "WinKit/ui/controls/ListView.h"

// A header whose columns can be neither clicked nor resized.
class CLockableHeaderCtrl : public CWindow {
    MessageResult OnMessage(const SMessage& message) override;
};

// The list of file categories. Its menu and a double click reach the parent as ID_CATEGORY_ commands.
class CFileTypesListCtrl : public CWindow {
public:
    void Initialize(HWND list);
    void RefreshTexts() const;

    CListViewRef View() const { return CListViewRef(handle_); }
    void InsertAtTop(const FileCategory& category) const;
    void SetActive(bool active) const;

private:
    MessageResult OnMessage(const SMessage& message) override;
    void OnContextMenu(CPoint screenPoint) const;

    MenuHandle menu_;
    CLockableHeaderCtrl header_;
};
