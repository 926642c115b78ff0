#include "KorvaneGUI/options/exclude/ExcludeDialog.h"

#include <utility>

#include "KorvaneGUI/options/exclude/ExclusionList.h"
#include "KorvaneGUI/options/exclude/PathBrowsers.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/defragoptions/DefragOptionIds.h"
#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ui/Gdi.h"

using enum SExcludedType::EKind;

namespace {

constexpr SFitOptions kMasksAfterRadioButton{.neighborOffset = 5, .extraWidth = 25};
constexpr int kExampleGap = 10;

constexpr std::pair<int, int> kTexts[] = {
    {IDC_EXCLUDE_KIND_GROUP, IDS_EXCLUDE_KIND_GROUP},
    {IDC_EXCLUDE_ALL_DRIVES, IDS_EXCLUDE_ALL_DRIVES},
    {IDC_EXCLUDE_FOLDER, IDS_EXCLUDE_FOLDER},
    {IDC_EXCLUDE_BROWSE_FOLDER, IDS_EXCLUDE_BROWSE},
    {IDC_EXCLUDE_FILE, IDS_EXCLUDE_FILE},
    {IDC_EXCLUDE_BROWSE_FILE, IDS_EXCLUDE_BROWSE},
    {IDC_EXCLUDE_TYPES_GROUP, IDS_EXCLUDE_TYPES_GROUP},
    {IDC_EXCLUDE_ALL_FILES, IDS_EXCLUDE_ALL_FILES},
    {IDC_EXCLUDE_TYPES_EXAMPLE, IDS_EXCLUDE_TYPES_EXAMPLE},
    {IDC_EXCLUDE_OPTIONS_GROUP, IDS_EXCLUDE_OPTIONS_GROUP},
    {IDC_EXCLUDE_RECURSE, IDS_EXCLUDE_RECURSE},
    {IDOK, IDS_EXCLUDE_OK},
    {IDCANCEL, IDS_EXCLUDE_CANCEL},
};

constexpr struct {
    SExcludedType::EKind kind;
    int radioId, pathId, browseId;
} kPathKinds[] = {
    {Folder, IDC_EXCLUDE_FOLDER, IDC_EXCLUDE_FOLDER_PATH, IDC_EXCLUDE_BROWSE_FOLDER},
    {File, IDC_EXCLUDE_FILE, IDC_EXCLUDE_FILE_PATH, IDC_EXCLUDE_BROWSE_FILE},
};

}  // namespace

CExcludeDialog::CExcludeDialog() : CDialog(IDD_EXCLUDE) {}

SExcludedType CExcludeDialog::GetRule() const {
    SExcludedType rule = rule_;
    if (rule.kind == FileTypes)
        rule.path.clear();
    return rule;
}

void CExcludeDialog::OnInitDialog() {
    CenterWindowOnParent(*this);
    SetTexts();
    if (rule_.mask.empty())
        rule_.mask = kAllFilesMask;
    if (rule_.mask != kAllFilesMask)
        Item(IDC_EXCLUDE_MASKS).SetText(rule_.mask);
    UpdateControls();
}

bool CExcludeDialog::OnCommand(int id, int code) {
    if (id == IDC_EXCLUDE_MASKS && code == EN_CHANGE)
        OnMasksChanged();
    else if (code == BN_CLICKED && ChangeRule(id))
        UpdateControls();
    else if (id != IDOK || IsCompleteExclusion(rule_))
        return CDialog::OnCommand(id, code);
    return true;
}

bool CExcludeDialog::ChangeRule(int controlId) {
    switch (controlId) {
    case IDC_EXCLUDE_ALL_DRIVES:
        ChooseKind(FileTypes);
        break;
    case IDC_EXCLUDE_FOLDER:
        ChooseKind(Folder);
        break;
    case IDC_EXCLUDE_FILE:
        ChooseKind(File);
        break;
    case IDC_EXCLUDE_ALL_FILES:
        rule_.mask = kAllFilesMask;
        break;
    case IDC_EXCLUDE_TYPES:
        rule_.mask = Item(IDC_EXCLUDE_MASKS).Text();
        break;
    case IDC_EXCLUDE_RECURSE:
        rule_.recurse = Item(controlId).IsChecked();
        break;
    case IDC_EXCLUDE_BROWSE_FILE:
        rule_.path = BrowseForFile(*this, rule_.path).value_or(rule_.path);
        break;
    case IDC_EXCLUDE_BROWSE_FOLDER:
        rule_.path = BrowseForFolder(*this, rule_.path).value_or(rule_.path);
        break;
    default:
        return false;
    }
    return true;
}

void CExcludeDialog::ChooseKind(SExcludedType::EKind kind) {
    // A radio button also reports a click when it merely gets the focus, which must not cost the rule its path.
    if (std::exchange(rule_.kind, kind) == kind)
        return;
    if (kind == FileTypes)
        rule_.mask = Item(IDC_EXCLUDE_MASKS).Text();
    else
        rule_.path.clear();
}

// Most masks begin with "*", so that text must not switch to "All Files" and disable the box under the user's hands.
void CExcludeDialog::OnMasksChanged() {
    rule_.mask = Item(IDC_EXCLUDE_MASKS).Text();
    Item(IDOK).Enable(IsCompleteExclusion(rule_));
}

void CExcludeDialog::SetTexts() const {
    SetText(LoadText(IDS_EXCLUDE_CAPTION));
    for (const auto& [controlId, textId] : kTexts)
        Item(controlId).SetText(LoadText(textId));
    const CWindowRef masks = Item(IDC_EXCLUDE_MASKS);
    const CWindowRef example = Item(IDC_EXCLUDE_TYPES_EXAMPLE);
    SetWindowTextAndFit(Item(IDC_EXCLUDE_TYPES), masks, LoadText(IDS_EXCLUDE_TYPES), kMasksAfterRadioButton);
    example.MoveTo({masks.Bounds().right + ScaleX(kExampleGap), example.Bounds().top});
}

void CExcludeDialog::UpdateControls() const {
    UpdateKindControls();
    UpdateMaskControls();
    Item(IDC_EXCLUDE_RECURSE).Enable(rule_.kind == Folder);
    Item(IDC_EXCLUDE_RECURSE).SetChecked(rule_.recurse);
    Item(IDOK).Enable(IsCompleteExclusion(rule_));
}

void CExcludeDialog::UpdateKindControls() const {
    Item(IDC_EXCLUDE_ALL_DRIVES).SetChecked(rule_.kind == FileTypes);
    for (const auto& row : kPathKinds) {
        const bool chosen = rule_.kind == row.kind;
        Item(row.radioId).SetChecked(chosen);
        Item(row.browseId).Enable(chosen);
        Item(row.pathId).Enable(chosen);
        Item(row.pathId).SetText(chosen ? rule_.path : std::wstring());
    }
}

void CExcludeDialog::UpdateMaskControls() const {
    const bool namesTypes = rule_.kind == FileTypes || rule_.mask != kAllFilesMask;
    Item(IDC_EXCLUDE_ALL_FILES).Enable(rule_.kind == Folder);
    Item(IDC_EXCLUDE_ALL_FILES).SetChecked(rule_.kind == Folder && !namesTypes);
    Item(IDC_EXCLUDE_TYPES).Enable(rule_.kind != File);
    Item(IDC_EXCLUDE_TYPES).SetChecked(namesTypes);
    Item(IDC_EXCLUDE_MASKS).Enable(rule_.kind != File && namesTypes);
}
