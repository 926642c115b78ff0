#pragma once

#include "KorvaneGUI/options/OptionsPage.h"
#include "KorvaneLib/defrag/DefragParameters.h"

// The Quick Defrag tab. The custom rules stay in the record while the default ones are chosen.
class CQuickDefragOptionsPropertyPage : public COptionsPage {
public:
    explicit CQuickDefragOptionsPropertyPage(SQuickDefragParameters& rules);

    void RefreshTexts() override;
    // Tells the user what is wrong with rules that were changed here.
    bool ValidateRules();

private:
    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    MessageResult OnNotify(NMHDR& header) override;
    void OnRulesChanged();
    void RefreshControls();
    void ReadRuleEdits();

    SQuickDefragParameters& rules_;
    bool changed_ = false;
    bool busy_ = false;  // the page is writing to its own controls
};
