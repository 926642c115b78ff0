#pragma once

#include <vector>

#include "KorvaneGUI/options/OptionsPage.h"
#include "KorvaneLib/Public/Common/ExcludedType.h"

// The Exclude tab. It keeps the rules sorted, so that line n of its list is rule n.
class CExcludeFilesOptionsPropertyPage : public COptionsPage {
public:
    explicit CExcludeFilesOptionsPropertyPage(std::vector<SExcludedType>& rules);

    void RefreshTexts() override;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;
    void LayoutControls() const;
    void UpdateButtons() const;
    void FillExclusionList();
    void AddExclusion();
    void EditExclusion();
    void DeleteExclusion();
    // LB_ERR when there is none.
    int SelectedLine() const;

    std::vector<SExcludedType>& rules_;
};
