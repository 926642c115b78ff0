#include "KorvaneGUI/options/quickdefrag/QuickDefragOptionsPropertyPage.h"

#include <algorithm>

#include "KorvaneGUI/options/quickdefrag/QuickDefragRules.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/defragoptions/DefragOptionIds.h"
#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ScopeExit.h"

namespace {

constexpr int kMaxDigits = 10;

struct SRuleRow {
    bool SQuickDefragParameters::*enabled;
    int32_t SQuickDefragParameters::*limit;
    int checkBoxId, editId, arrowsId, unitId;
    int textId, unitTextId, tooLargeTextId;
    int32_t lowestStep;  // where the arrows stop
    // When the rule is switched on, a limit below the first becomes the second.
    int32_t lowestKept, replacement;
};

constexpr SRuleRow kRows[] = {
    {&SQuickDefragParameters::fragmentSizeEnabled, &SQuickDefragParameters::fragmentSizeMB, IDC_FRAGMENT_SIZE_RULE,
     IDC_FRAGMENT_SIZE_LIMIT, IDC_FRAGMENT_SIZE_ARROWS, IDC_FRAGMENT_SIZE_UNIT, IDS_QUICK_FRAGMENT_SIZE,
     IDS_QUICK_UNIT_MB, IDS_QUICK_FRAGMENT_SIZE_TOO_LARGE, 1, 1, 1},
    {&SQuickDefragParameters::fragmentCountEnabled, &SQuickDefragParameters::fragmentCount, IDC_FRAGMENT_COUNT_RULE,
     IDC_FRAGMENT_COUNT_LIMIT, IDC_FRAGMENT_COUNT_ARROWS, IDC_FRAGMENT_COUNT_UNIT, IDS_QUICK_FRAGMENT_COUNT,
     IDS_QUICK_UNIT_FRAGMENTS, IDS_QUICK_FRAGMENT_COUNT_TOO_LARGE, 1, 2, 2},
    {&SQuickDefragParameters::minFileSizeEnabled, &SQuickDefragParameters::minFileSizeMB, IDC_MIN_SIZE_RULE,
     IDC_MIN_SIZE_LIMIT, IDC_MIN_SIZE_ARROWS, IDC_MIN_SIZE_UNIT, IDS_QUICK_MIN_SIZE, IDS_QUICK_UNIT_MB,
     IDS_QUICK_MIN_SIZE_TOO_LARGE, 0, 0, 0},
    {&SQuickDefragParameters::maxFileSizeEnabled, &SQuickDefragParameters::maxFileSizeMB, IDC_MAX_SIZE_RULE,
     IDC_MAX_SIZE_LIMIT, IDC_MAX_SIZE_ARROWS, IDC_MAX_SIZE_UNIT, IDS_QUICK_MAX_SIZE, IDS_QUICK_UNIT_MB,
     IDS_QUICK_MAX_SIZE_TOO_LARGE, 1, 0, 1},
};

const SRuleRow* FindRow(int SRuleRow::*control, int id) {
    const SRuleRow* const row = std::ranges::find(kRows, id, control);
    return row == std::end(kRows) ? nullptr : row;
}

void SwitchRule(SQuickDefragParameters& rules, const SRuleRow& row, bool enabled) {
    rules.*row.enabled = enabled;
    if (enabled && rules.*row.limit < row.lowestKept)
        rules.*row.limit = row.replacement;
}

void ShowRule(CWindowRef page, const SQuickDefragParameters& rules, const SRuleRow& row) {
    const bool enabled = rules.*row.enabled;
    const int32_t limit = rules.*row.limit;
    page.Item(row.editId).SetText(enabled && limit >= 0 ? std::to_wstring(limit) : std::wstring());
    page.Item(row.checkBoxId).SetChecked(enabled);
    page.Item(row.checkBoxId).Enable(rules.customRules);
    for (const int id : {row.editId, row.arrowsId, row.unitId})
        page.Item(id).Enable(rules.customRules && enabled);
    // A unit label that stays disabled may be painted over as enabled while the edit beside it changes.
    page.Item(row.unitId).Redraw();
}

}  // namespace

CQuickDefragOptionsPropertyPage::CQuickDefragOptionsPropertyPage(SQuickDefragParameters& rules)
    : COptionsPage(IDD_QUICK_DEFRAG_OPTIONS, IDS_TAB_QUICK_DEFRAG), rules_(rules) {}

void CQuickDefragOptionsPropertyPage::OnInitDialog() {
    for (const SRuleRow& row : kRows) {
        Item(row.editId).Send(EM_LIMITTEXT, kMaxDigits);
        // The arrows only deliver steps and never leave the middle of this range.
        Item(row.arrowsId).Send(UDM_SETRANGE32, -1, 1);
        Item(row.arrowsId).Send(UDM_SETPOS32, 0, 0);
    }
    RefreshControls();
    RefreshTexts();
}

void CQuickDefragOptionsPropertyPage::RefreshTexts() {
    Item(IDC_DEFAULT_RULES).SetText(LoadText(IDS_QUICK_DEFAULT_RULES));
    Item(IDC_CUSTOM_RULES).SetText(LoadText(IDS_QUICK_CUSTOM_RULES));
    SetPaddedWindowTextAndFit(Item(IDC_QUICK_RULES_HEADING), LoadText(IDS_QUICK_RULES_HEADING), 1, 1);
    for (const SRuleRow& row : kRows) {
        Item(row.checkBoxId).SetText(LoadText(row.textId));
        Item(row.unitId).SetText(LoadText(row.unitTextId));
    }
}

bool CQuickDefragOptionsPropertyPage::ValidateRules() {
    if (!changed_)
        return true;
    ReadRuleEdits();
    if (const auto problem = FindQuickDefragProblem(rules_)) {
        ShowMessage(*this, *problem, IDS_QUICK_RULES_CAPTION);
        return false;
    }
    changed_ = false;
    return true;
}

bool CQuickDefragOptionsPropertyPage::OnCommand(int id, int code) {
    if (busy_)
        return false;
    if (id == IDC_DEFAULT_RULES || id == IDC_CUSTOM_RULES) {
        rules_.customRules = Item(IDC_CUSTOM_RULES).IsChecked();
        OnRulesChanged();
    } else if (const SRuleRow* const row = FindRow(&SRuleRow::checkBoxId, id)) {
        SwitchRule(rules_, *row, Item(id).IsChecked());
        OnRulesChanged();
    } else if (code == EN_CHANGE && FindRow(&SRuleRow::editId, id)) {
        ReadRuleEdits();
        changed_ = true;
    } else {
        return false;
    }
    return true;
}

MessageResult CQuickDefragOptionsPropertyPage::OnNotify(NMHDR& header) {
    const SRuleRow* const row = FindRow(&SRuleRow::arrowsId, header.idFrom);
    if (!row || header.code != UDN_DELTAPOS)
        return kNotHandled;
    if (const int delta = NotificationAs<NMUPDOWN>(header).iDelta) {
        rules_.*row->limit = StepLimit(rules_.*row->limit, delta, row->lowestStep);
        OnRulesChanged();
    }
    return TRUE;
}

void CQuickDefragOptionsPropertyPage::OnRulesChanged() {
    RefreshControls();
    changed_ = true;
}

void CQuickDefragOptionsPropertyPage::RefreshControls() {
    busy_ = true;
    const ScopeExit done([this] { busy_ = false; });
    const SQuickDefragParameters shown = rules_.customRules ? rules_ : SQuickDefragParameters{};
    Item(IDC_DEFAULT_RULES).SetChecked(!shown.customRules);
    Item(IDC_CUSTOM_RULES).SetChecked(shown.customRules);
    Item(IDC_QUICK_RULES_HEADING).Enable(shown.customRules);
    for (const SRuleRow& row : kRows)
        ShowRule(*this, shown, row);
}

void CQuickDefragOptionsPropertyPage::ReadRuleEdits() {
    for (const SRuleRow& row : kRows) {
        if (rules_.customRules && rules_.*row.enabled) {
            rules_.*row.limit =
                GetWindowTextAsInt(Item(row.editId), LoadText(row.tooLargeTextId), LoadText(IDS_OPTION_VALUE_INVALID));
        }
    }
}
