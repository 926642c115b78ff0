#include "KorvaneGUI/options/defrag/DefragOptionsPropertyPage.h"

#include <algorithm>
#include <functional>

#include "KorvaneGUI/options/defrag/CategoryRules.h"
#include "KorvaneGUI/options/defrag/FileCategoryDialog.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/defragoptions/DefragOptionIds.h"
#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ScopeExit.h"
#include "WinKit/ui/Gdi.h"

namespace {

constexpr int kMaxDigits = 10;
constexpr int kSizeEditOffset = 15;
constexpr int kUnitGap = 5;

}  // namespace

CDefragOptionsPropertyPage::CDefragOptionsPropertyPage(SOptionValues& options)
    : COptionsPage(IDD_DEFRAG_OPTIONS, IDS_TAB_DEFRAGMENT), options_(options) {}

void CDefragOptionsPropertyPage::OnInitDialog() {
    LOG(1, L"moveLargeFilesToEndOfDrive_ = %d", options_.moveLargeFilesToEndOfDrive);
    LOG(1, L"Minimum large files size: %d", options_.minLargeFileSize);
    LOG(1, L"moveOnlySelectedLargeFileCategories_ = %d", options_.moveOnlySelectedLargeFileCategories);
    LOG(1, L"Categories string: %s", options_.largeFilesCategories);
    LOG(1, L"Extensions string: %s", options_.largeFilesExtensions);
    list_.Initialize(Item(IDC_CATEGORIES));
    Item(IDC_MINIMUM_SIZE).Send(EM_LIMITTEXT, kMaxDigits);
    LoadCategories();
    FillCategoryList();
    RefreshTexts();
    UpdateControls();
}

void CDefragOptionsPropertyPage::RefreshTexts() {
    list_.RefreshTexts();
    Item(IDC_MOVE_LARGE_FILES).SetText(LoadText(IDS_MOVE_LARGE_FILES));
    Item(IDC_MOVE_ONLY_SELECTED).SetText(LoadText(IDS_MOVE_ONLY_SELECTED_TYPES));
    Item(IDC_CATEGORY_ADD).SetText(LoadText(IDS_CATEGORIES_ADD));
    Item(IDC_CATEGORY_EDIT).SetText(LoadText(IDS_CATEGORIES_EDIT));
    Item(IDC_CATEGORY_DELETE).SetText(LoadText(IDS_CATEGORIES_DELETE));
    Item(IDC_KEEP_LARGE_FILES).SetText(LoadText(IDS_KEEP_LARGE_FILES));
    SetPaddedWindowTextAndFit(Item(IDC_MOVEMENT_HEADING), LoadText(IDS_MOVEMENT_SETTINGS), 1, 1);
    SetPaddedWindowTextAndFit(Item(IDC_LARGE_FILES_ADVANCED_HEADING), LoadText(IDS_LARGE_FILES_ADVANCED), 1, 1);

    const CWindowRef size = Item(IDC_MINIMUM_SIZE);
    const CWindowRef unit = Item(IDC_MINIMUM_SIZE_UNIT);
    SetWindowTextAndFit(Item(IDC_MINIMUM_SIZE_LABEL), size, LoadText(IDS_MINIMUM_FILE_SIZE),
                        {.neighborOffset = ScaleX(kSizeEditOffset)});
    unit.MoveTo({size.Bounds().right + kUnitGap, unit.Bounds().top});
}

bool CDefragOptionsPropertyPage::OnCommand(int id, int code) {
    switch (id) {
    case IDC_MOVE_LARGE_FILES:
    case IDC_MOVE_ONLY_SELECTED:
    case IDC_KEEP_LARGE_FILES:
        ReadCheckBox(id);
        UpdateControls();
        return true;
    case IDC_MINIMUM_SIZE:
        if (code == EN_CHANGE)
            ReadMinimumSize();
        return true;
    case IDC_CATEGORY_ADD:
    case ID_CATEGORY_ADD:
        AddCategory();
        return true;
    case IDC_CATEGORY_EDIT:
    case ID_CATEGORY_EDIT:
        EditCategory();
        return true;
    case IDC_CATEGORY_DELETE:
    case ID_CATEGORY_REMOVE:
        RemoveCategory();
        return true;
    default:
        return false;
    }
}

MessageResult CDefragOptionsPropertyPage::OnNotify(NMHDR& header) {
    if (header.idFrom == IDC_CATEGORIES && header.code == LVN_ITEMCHANGED && !filling_)
        OnCategoryItemChanged();
    return kNotHandled;
}

// Only the box that was clicked, so that the others keep their values as they were stored.
void CDefragOptionsPropertyPage::ReadCheckBox(int id) {
    const int checked = Item(id).IsChecked() ? 1 : 0;
    if (id == IDC_MOVE_LARGE_FILES)
        options_.moveLargeFilesToEndOfDrive = checked;
    else if (id == IDC_MOVE_ONLY_SELECTED)
        options_.moveOnlySelectedLargeFileCategories = checked;
    else
        options_.defragFreeSpaceMoveLargeFiles = 1 - checked;
}

void CDefragOptionsPropertyPage::ReadMinimumSize() {
    options_.minLargeFileSize = GetWindowTextAsInt(Item(IDC_MINIMUM_SIZE), LoadText(IDS_MINIMUM_FILE_SIZE_TOO_LARGE),
                                                   LoadText(IDS_OPTION_VALUE_INVALID));
}

void CDefragOptionsPropertyPage::UpdateControls() {
    const bool moving = options_.moveLargeFilesToEndOfDrive != 0;
    Item(IDC_MOVE_LARGE_FILES).SetChecked(moving);
    Item(IDC_MOVE_ONLY_SELECTED).SetChecked(options_.moveOnlySelectedLargeFileCategories != 0);
    Item(IDC_KEEP_LARGE_FILES).SetChecked(options_.defragFreeSpaceMoveLargeFiles == 0);
    Item(IDC_MINIMUM_SIZE).SetText(std::to_wstring(options_.minLargeFileSize));
    for (const int id : {IDC_MOVEMENT_HEADING, IDC_MINIMUM_SIZE_LABEL, IDC_MINIMUM_SIZE, IDC_MINIMUM_SIZE_UNIT,
                         IDC_MOVE_ONLY_SELECTED, IDC_LARGE_FILES_ADVANCED_HEADING, IDC_KEEP_LARGE_FILES})
        Item(id).Enable(moving);

    const bool choosingTypes = moving && options_.moveOnlySelectedLargeFileCategories != 0;
    list_.SetActive(choosingTypes);
    for (const int id : {IDC_CATEGORY_ADD, IDC_CATEGORY_EDIT, IDC_CATEGORY_DELETE})
        Item(id).Enable(choosingTypes);
    // A unit label that stays disabled may be painted over as enabled while the edit beside it changes.
    Item(IDC_MINIMUM_SIZE_UNIT).Redraw();
}

void CDefragOptionsPropertyPage::LoadCategories() {
    categories_ = ParseFileCategories(options_.largeFilesCategories, options_.largeFilesExtensions);
}

void CDefragOptionsPropertyPage::StoreCategories() {
    const SCategoryTexts texts = FormatFileCategories(categories_);
    options_.largeFilesCategories = texts.categories;
    options_.largeFilesExtensions = texts.extensions;
}

void CDefragOptionsPropertyPage::FillCategoryList() {
    filling_ = true;
    const ScopeExit filled([this] { filling_ = false; });
    list_.View().Clear();
    std::ranges::sort(categories_, std::greater{}, &FileCategory::name);
    for (const FileCategory& category : categories_)
        list_.InsertAtTop(category);
    StoreCategories();
}

// The way through the stored texts shows the masks as the engine will read them.
void CDefragOptionsPropertyPage::OnCategoriesChanged() {
    StoreCategories();
    LoadCategories();
    FillCategoryList();
}

void CDefragOptionsPropertyPage::OnCategoryItemChanged() {
    for (int row = 0; row < list_.View().RowCount(); ++row)
        CategoryAt(row)->enabled = list_.View().IsRowChecked(row);
    StoreCategories();
}

void CDefragOptionsPropertyPage::AddCategory() {
    CFileCategoryDialog dialog({}, categories_, CFileCategoryDialog::EMode::Add);
    if (dialog.DoModal(TopLevel()) != IDOK)
        return;
    categories_.push_back(dialog.GetCategory());
    OnCategoriesChanged();
}

void CDefragOptionsPropertyPage::EditCategory() {
    const auto category = RequireSelectedCategory();
    if (category == categories_.end())
        return;
    CFileCategoryDialog dialog(*category, categories_, CFileCategoryDialog::EMode::Edit);
    if (dialog.DoModal(TopLevel()) != IDOK)
        return;
    *category = dialog.GetCategory();
    OnCategoriesChanged();
}

void CDefragOptionsPropertyPage::RemoveCategory() {
    const auto category = RequireSelectedCategory();
    if (category == categories_.end() || !AskYesOrNo(*this, IDS_CATEGORY_REMOVE_QUESTION, IDS_CATEGORY_REMOVE_CAPTION))
        return;
    categories_.erase(category);
    OnCategoriesChanged();
}

auto CDefragOptionsPropertyPage::CategoryAt(int row) -> Categories::iterator {
    return categories_.end() - 1 - row;
}

auto CDefragOptionsPropertyPage::RequireSelectedCategory() -> Categories::iterator {
    if (const int row = list_.View().NextRow(LVNI_SELECTED); row >= 0)
        return CategoryAt(row);
    ShowMessage(*this, IDS_CATEGORY_NOT_SELECTED, IDS_CATEGORY_NOT_SELECTED_CAPTION);
    return categories_.end();
}
