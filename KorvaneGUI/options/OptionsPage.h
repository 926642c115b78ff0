#pragma once

#include <string>

#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ui/PropertySheet.h"

// A tab of the options sheet, whose language may change while it is open.
class COptionsPage : public CPropertyPage {
public:
    COptionsPage(int templateId, int titleId) : CPropertyPage(templateId), titleId_(titleId) {}

    std::wstring LoadTitle() const { return LoadText(titleId_); }

    // Reads every text anew. The sheet calls it only on a page that has its window.
    virtual void RefreshTexts() = 0;

private:
    int titleId_;
};
