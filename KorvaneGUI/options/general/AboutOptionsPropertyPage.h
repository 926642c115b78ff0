#pragma once

#include <map>

#include "KorvaneGUI/options/OptionsPage.h"
#include "KorvaneGUI/shell/controls/image/Image.h"
#include "WinKit/ui/Gdi.h"
#include "WinKit/ui/controls/HyperLink.h"

// A button that takes a page's first focus, so that no link opens with a focus frame, and then leaves the tab order.
class CFocusKiller : public CWindow {
    MessageResult OnMessage(const SMessage& message) override;
};

class CAboutOptionsPropertyPage : public COptionsPage {
public:
    CAboutOptionsPropertyPage();

    void RefreshTexts() override;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    void ShowCredit() const;

    FontHandle headingFont_;
    ATLX::CImage logo_;
    CHyperLink productLink_;
    CHyperLink makerLink_;
    CFocusKiller focusKiller_;
    // Where the template has the controls that make way for the translator's credit.
    std::map<int, CRect> linkBlock_;
};
