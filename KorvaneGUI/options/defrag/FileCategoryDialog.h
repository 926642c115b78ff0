#pragma once

#include <string>
#include <vector>

#include "KorvaneLib/defrag/FileCategory.h"
#include "WinKit/ui/Dialog.h"

// Asks for the name and masks of one category, and ends with IDOK only when they can join the others.
class CFileCategoryDialog : public CDialog {
public:
    enum class EMode { Add, Edit };

    CFileCategoryDialog(FileCategory category, const std::vector<FileCategory>& categories, EMode mode);

    const FileCategory& GetCategory() const { return category_; }

private:
    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void ReadEdits();
    bool Validate() const;

    FileCategory category_;
    const std::wstring startingName_;
    const std::vector<FileCategory>& categories_;
    const EMode mode_;
};
