#include "KorvaneGUI/options/OptionsPropertySheet.h"

#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

COptionsPropertySheet::COptionsPropertySheet(std::shared_ptr<CVolumeNavigator> navigator)
    : CPropertySheet(LoadText(IDS_OPTIONS_CAPTION)), schedulePage_(std::move(navigator)) {
    for (COptionsPage* page : pages_) {
        page->SetTitle(page->LoadTitle());
        AddPage(*page);
    }
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
}

bool COptionsPropertySheet::SaveSettings() const {
    values_.StoreInSettings();
    return schedulePage_.GetSchedule().SaveTasks();
}

MessageResult COptionsPropertySheet::OnMessage(const SMessage& message) {
    if (message.id == WM_SHOWWINDOW && message.wParam) {
        CenterWindowOnParent(*this);
        RefreshTexts();
    }
    return kNotHandled;
}

// The system's own handling, which closes the sheet, gets only an OK that has passed the checks.
bool COptionsPropertySheet::OnCommand(int id, int /*code*/) {
    return id == IDOK && !MayConfirm();
}

MessageResult COptionsPropertySheet::OnNotify(NMHDR& header) {
    const bool refused = header.code == TCN_SELCHANGING && !MayChangePage();
    return refused ? MessageResult(TRUE) : kNotHandled;
}

bool COptionsPropertySheet::MayConfirm() {
    return schedulePage_.ConfirmStartTime() && MayChangePage();
}

bool COptionsPropertySheet::MayChangePage() {
    return quickDefragPage_.ValidateRules();
}

void COptionsPropertySheet::OnLanguageChanged() {
    if (!Exists())
        return;
    RefreshTexts();
    for (COptionsPage* page : pages_) {
        if (page->Exists())
            page->RefreshTexts();
    }
    Redraw(RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void COptionsPropertySheet::RefreshTexts() const {
    SetTitle(LoadText(IDS_OPTIONS_CAPTION));
    Item(IDOK).SetText(LoadText(IDS_OK));
    Item(IDCANCEL).SetText(LoadText(IDS_CANCEL));
    RefreshTabTitles();
}

void COptionsPropertySheet::RefreshTabTitles() const {
    for (size_t index = 0; index < pages_.size(); ++index)
        SetTabText(index, pages_[index]->LoadTitle());
    // Longer titles may take another row of tabs, and selecting the page lays it out below them.
    SelectPage(CurrentPage());
}
