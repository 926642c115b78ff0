#include "KorvaneGUI/options/exclude/ExcludeFilesOptionsPropertyPage.h"

#include <algorithm>

#include "KorvaneGUI/options/exclude/ExcludeDialog.h"
#include "KorvaneGUI/options/exclude/ExclusionList.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/defragoptions/DefragOptionIds.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/Text.h"
#include "WinKit/ui/DeviceContext.h"

namespace {

constexpr int kMargin = 10;

}  // namespace

CExcludeFilesOptionsPropertyPage::CExcludeFilesOptionsPropertyPage(std::vector<SExcludedType>& rules)
    : COptionsPage(IDD_EXCLUDE_OPTIONS, IDS_TAB_EXCLUDE), rules_(rules) {}

void CExcludeFilesOptionsPropertyPage::OnInitDialog() {
    FillExclusionList();
    UpdateButtons();
    RefreshTexts();
}

void CExcludeFilesOptionsPropertyPage::RefreshTexts() {
    Item(IDC_EXCLUSIONS_LABEL).SetText(LoadText(IDS_EXCLUSIONS));
    Item(IDC_EXCLUSION_ADD).SetText(LoadText(IDS_EXCLUSIONS_ADD));
    Item(IDC_EXCLUSION_EDIT).SetText(LoadText(IDS_EXCLUSIONS_EDIT));
    Item(IDC_EXCLUSION_DELETE).SetText(LoadText(IDS_EXCLUSIONS_DELETE));
    LayoutControls();
}

MessageResult CExcludeFilesOptionsPropertyPage::OnMessage(const SMessage& message) {
    if (message.id == WM_SIZE)
        LayoutControls();
    return kNotHandled;
}

bool CExcludeFilesOptionsPropertyPage::OnCommand(int id, int code) {
    if (id == IDC_EXCLUSION_ADD)
        AddExclusion();
    else if (id == IDC_EXCLUSION_EDIT || (id == IDC_EXCLUSIONS && code == LBN_DBLCLK))
        EditExclusion();
    else if (id == IDC_EXCLUSION_DELETE)
        DeleteExclusion();
    else if (id != IDC_EXCLUSIONS)
        return false;
    UpdateButtons();
    return true;
}

void CExcludeFilesOptionsPropertyPage::LayoutControls() const {
    const int buttonsTop = ClientRect().Height() - Item(IDC_EXCLUSION_ADD).Bounds().Height() - kMargin;
    for (const int id : {IDC_EXCLUSION_ADD, IDC_EXCLUSION_EDIT, IDC_EXCLUSION_DELETE})
        Item(id).MoveTo({Item(id).Bounds().left, buttonsTop});
    CRect list = Item(IDC_EXCLUSIONS).Bounds();
    list.bottom = buttonsTop - kMargin;
    Item(IDC_EXCLUSIONS).Move(list);
}

void CExcludeFilesOptionsPropertyPage::UpdateButtons() const {
    for (const int id : {IDC_EXCLUSION_EDIT, IDC_EXCLUSION_DELETE}) {
        // A disabled button that keeps the focus would swallow the keyboard.
        if (SelectedLine() == LB_ERR && Item(id).HasFocus())
            Send(WM_NEXTDLGCTL, Item(IDC_EXCLUSION_ADD).Handle(), TRUE);
        Item(id).Enable(SelectedLine() != LB_ERR);
    }
}

void CExcludeFilesOptionsPropertyPage::FillExclusionList() {
    const CWindowRef list = Item(IDC_EXCLUSIONS);
    const CClientDC dc(list);
    const CSelection font(dc, list.Font());
    list.Send(LB_RESETCONTENT);
    SortExclusions(rules_);
    LONG widest = 0;
    for (const SExcludedType& rule : rules_) {
        const std::wstring line = DescribeExclusion(rule);
        list.Send(LB_ADDSTRING, 0, line.c_str());
        widest = std::max(widest, dc.Measure(line, DT_SINGLELINE | DT_NOPREFIX).cx);
    }
    list.Send(LB_SETHORIZONTALEXTENT, widest + 2 * ::GetSystemMetrics(SM_CXEDGE));
}

void CExcludeFilesOptionsPropertyPage::AddExclusion() {
    CExcludeDialog dialog;
    dialog.ResetRule();
    if (dialog.DoModal(TopLevel()) != IDOK)
        return;
    const SExcludedType added = dialog.GetRule();
    if (std::ranges::any_of(rules_, [&](const SExcludedType& rule) { return IsSameExclusion(rule, added); })) {
        ShowMessage(*this, IDS_EXCLUSION_EXISTS, IDS_EXCLUSION_EXISTS_CAPTION);
        return;
    }
    rules_.push_back(added);
    FillExclusionList();
}

void CExcludeFilesOptionsPropertyPage::EditExclusion() {
    const int line = SelectedLine();
    if (line == LB_ERR)
        return;
    CExcludeDialog dialog;
    dialog.SetRule(rules_[line]);
    if (dialog.DoModal(TopLevel()) != IDOK)
        return;
    const SExcludedType edited = rules_[line] = dialog.GetRule();
    rules_.erase(std::unique(rules_.begin(), rules_.end(), IsSameExclusion), rules_.end());
    FillExclusionList();
    const auto found =
        std::ranges::find_if(rules_, [&](const SExcludedType& rule) { return EqualsNoCase(rule.path, edited.path); });
    Item(IDC_EXCLUSIONS).Send(LB_SETCURSEL, found - rules_.begin());
}

void CExcludeFilesOptionsPropertyPage::DeleteExclusion() {
    const int line = SelectedLine();
    if (line == LB_ERR || !AskYesOrNo(*this, IDS_EXCLUSION_DELETE_QUESTION, IDS_EXCLUSION_DELETE_CAPTION))
        return;
    rules_.erase(rules_.begin() + line);
    FillExclusionList();
}

int CExcludeFilesOptionsPropertyPage::SelectedLine() const {
    return Item(IDC_EXCLUSIONS).Send(LB_GETCURSEL);
}
