#include "WinKit/ui/PropertySheet.h"

#include <utility>

namespace {

// The sheet's callback has no parameter of the caller's.
CPropertySheet* openingSheet = nullptr;

}  // namespace

PROPSHEETPAGEW CPropertyPage::Describe() {
    PROPSHEETPAGEW page{sizeof page};
    page.dwFlags = title_.empty() ? PSP_DEFAULT : PSP_USETITLE;
    page.hInstance = ProgramInstance();
    page.pszTemplate = MAKEINTRESOURCEW(TemplateId());
    page.pszTitle = title_.c_str();
    page.pfnDlgProc = PageProcedure;
    page.lParam = reinterpret_cast<LPARAM>(this);
    return page;
}

INT_PTR CALLBACK CPropertyPage::PageProcedure(HWND window, UINT id, WPARAM /*wParam*/, LPARAM lParam) {
    if (id != WM_INITDIALOG)
        return FALSE;
    return reinterpret_cast<CPropertyPage*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam)->Start(window);
}

INT_PTR CPropertySheet::DoModal(HWND owner) {
    std::vector<PROPSHEETPAGEW> pages;
    for (CPropertyPage* page : pages_)
        pages.push_back(page->Describe());

    PROPSHEETHEADERW header{sizeof header};
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP;
    header.hwndParent = owner;
    header.hInstance = ProgramInstance();
    header.pszCaption = title_.c_str();
    header.nPages = pages.size();
    header.nStartPage = startPage_;
    header.ppsp = pages.data();
    header.pfnCallback = OnSheetEvent;

    openingSheet = this;
    const INT_PTR result = ::PropertySheetW(&header);
    if (result < 0)
        return -1;
    return result > 0 ? IDOK : IDCANCEL;
}

void CPropertySheet::SetTabText(int index, const std::wstring& text) const {
    const TCITEMW item{.mask = TCIF_TEXT, .pszText = const_cast<wchar_t*>(text.c_str())};
    TabControl().Send(TCM_SETITEMW, index, &item);
}

int CALLBACK CPropertySheet::OnSheetEvent(HWND window, UINT event, LPARAM /*lParam*/) {
    if (event == PSCB_INITIALIZED)
        Guarded([window] { std::exchange(openingSheet, nullptr)->Subclass(window); });
    return 0;
}
