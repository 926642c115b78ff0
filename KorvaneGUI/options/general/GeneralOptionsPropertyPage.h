#pragma once

#include "KorvaneGUI/options/OptionValues.h"
#include "KorvaneGUI/options/OptionsPage.h"
#include "WinKit/ui/controls/ComboBox.h"

// A language takes effect as soon as it is picked; whoever shows the sheet undoes that after Cancel.
class CGeneralOptionsPropertyPage : public COptionsPage {
public:
    explicit CGeneralOptionsPropertyPage(SOptionValues& values);

    void RefreshTexts() override;

private:
    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void ListLanguages() const;
    void OnLanguageChosen();

    SOptionValues& values_;
    CComboBoxRef languages_;
    int appliedSelection_ = CB_ERR;
};
