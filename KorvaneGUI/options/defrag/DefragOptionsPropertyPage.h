#pragma once

#include <vector>

#include "KorvaneGUI/options/OptionValues.h"
#include "KorvaneGUI/options/OptionsPage.h"
#include "KorvaneGUI/options/defrag/FileTypesListCtrl.h"
#include "KorvaneLib/defrag/FileCategory.h"

// The Defragment tab: which files count as large, and when they are moved.
class CDefragOptionsPropertyPage : public COptionsPage {
public:
    explicit CDefragOptionsPropertyPage(SOptionValues& options);

    void RefreshTexts() override;

private:
    using Categories = std::vector<FileCategory>;

    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    MessageResult OnNotify(NMHDR& header) override;
    void ReadCheckBox(int id);
    void ReadMinimumSize();
    void UpdateControls();

    void LoadCategories();
    void StoreCategories();
    void FillCategoryList();
    void OnCategoriesChanged();
    void OnCategoryItemChanged();
    void AddCategory();
    void EditCategory();
    void RemoveCategory();
    Categories::iterator CategoryAt(int row);
    // Tells the user when there is none, and returns the end.
    Categories::iterator RequireSelectedCategory();

    SOptionValues& options_;
    Categories categories_;  // in the order in which they are stored, the reverse of the rows'
    CFileTypesListCtrl list_;
    bool filling_ = false;
};
