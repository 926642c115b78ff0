#include "KorvaneGUI/options/defrag/FileCategoryDialog.h"

#include <utility>

#include "KorvaneGUI/options/defrag/CategoryRules.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/defragoptions/DefragOptionIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

CFileCategoryDialog::CFileCategoryDialog(FileCategory category, const std::vector<FileCategory>& categories, EMode mode)
    : CDialog(IDD_FILE_CATEGORY),
      category_(std::move(category)),
      startingName_(category_.name),
      categories_(categories),
      mode_(mode) {}

void CFileCategoryDialog::OnInitDialog() {
    CenterWindowOnParent(*this);
    const bool adding = mode_ == EMode::Add;
    SetText(LoadText(adding ? IDS_CATEGORY_ADD_CAPTION : IDS_CATEGORY_EDIT_CAPTION));
    Item(IDOK).SetText(LoadText(adding ? IDS_CATEGORY_ADD : IDS_CATEGORY_APPLY));
    Item(IDCANCEL).SetText(LoadText(IDS_CATEGORY_CANCEL));
    Item(IDC_CATEGORY_NAME_LABEL).SetText(LoadText(IDS_CATEGORY_NAME));
    Item(IDC_CATEGORY_MASKS_LABEL).SetText(LoadText(IDS_CATEGORY_MASKS));
    Item(IDC_CATEGORY_NAME).SetText(category_.name);
    Item(IDC_CATEGORY_MASKS).SetText(category_.masks);
}

bool CFileCategoryDialog::OnCommand(int id, int code) {
    if (id != IDOK)
        return CDialog::OnCommand(id, code);
    ReadEdits();
    if (Validate())
        End(IDOK);
    return true;
}

void CFileCategoryDialog::ReadEdits() {
    category_.name = Item(IDC_CATEGORY_NAME).Text();
    category_.masks = Item(IDC_CATEGORY_MASKS).Text();
    if (category_.masks.empty())
        category_.masks = L"*.*";
}

bool CFileCategoryDialog::Validate() const {
    const auto problem = FindCategoryProblem(category_, startingName_, categories_);
    if (problem)
        CenteredMessageBox(*this, *problem, LoadText(IDS_CATEGORY_INCORRECT), MB_OK);
    return !problem;
}
