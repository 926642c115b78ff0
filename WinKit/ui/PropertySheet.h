#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "WinKit/ui/Dialog.h"

// A page of a property sheet. Its window is made when its tab is first shown; the sheet's PSN_ notifications come to
// OnNotify.
class CPropertyPage : public CDialog {
public:
    using CDialog::CDialog;

    // The tab's text, in place of the template's caption. It is read when the sheet opens.
    void SetTitle(std::wstring title) { title_ = std::move(title); }

private:
    friend class CPropertySheet;

    PROPSHEETPAGEW Describe();
    static INT_PTR CALLBACK PageProcedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam);

    std::wstring title_;
};

// The system's modal property sheet with OK and Cancel. Its handlers see the sheet's messages before the system does.
class CPropertySheet : public CWindow {
public:
    explicit CPropertySheet(std::wstring title) : title_(std::move(title)) {}

    // The page must outlive DoModal.
    void AddPage(CPropertyPage& page) { pages_.push_back(&page); }
    void SetStartPage(int index) { startPage_ = index; }

    // Returns IDOK or IDCANCEL, or -1 when the sheet couldn't be shown.
    INT_PTR DoModal(HWND owner);

    CWindowRef TabControl() const { return reinterpret_cast<HWND>(Send(PSM_GETTABCONTROL)); }
    int CurrentPage() const { return TabControl().Send(TCM_GETCURSEL); }
    void SelectPage(int index) const { Send(PSM_SETCURSEL, index); }
    void SetTabText(int index, const std::wstring& text) const;
    void SetTitle(const std::wstring& title) const { Send(PSM_SETTITLEW, 0, title.c_str()); }

private:
    static int CALLBACK OnSheetEvent(HWND window, UINT event, LPARAM lParam);

    std::wstring title_;
    std::vector<CPropertyPage*> pages_;
    int startPage_ = 0;
};
