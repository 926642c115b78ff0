#pragma once

#include "KorvaneLib/Public/Common/ExcludedType.h"
#include "WinKit/ui/Dialog.h"

// Edits one exclusion rule. OK is available only while the rule is complete.
class CExcludeDialog : public CDialog {
public:
    CExcludeDialog();

    void ResetRule() { rule_ = {}; }
    void SetRule(const SExcludedType& rule) { rule_ = rule; }
    SExcludedType GetRule() const;

private:
    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool ChangeRule(int controlId);
    void ChooseKind(SExcludedType::EKind kind);
    void OnMasksChanged();
    void SetTexts() const;
    void UpdateControls() const;
    void UpdateKindControls() const;
    void UpdateMaskControls() const;

    SExcludedType rule_;
};
