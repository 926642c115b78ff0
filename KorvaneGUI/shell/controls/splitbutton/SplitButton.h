#pragma once

#include "KorvaneGUI/shell/controls/splitbutton/SplitButtonPainter.h"
#include "WinKit/ui/Menu.h"
#include "WinKit/ui/Window.h"

// The Defragment button: a push button whose right part opens a menu. The menu's commands go to the parent, which
// leaves the button's WM_DRAWITEM unanswered.
class CSplitButton : public CWindow {
public:
    void Attach(HWND button);
    void EnableDropDown(bool enable);

private:
    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnInput(const SMessage& message);
    MessageResult OnReflected(const SMessage& message) override;
    void DrawItem(const DRAWITEMSTRUCT& item);
    void SetHot(bool hot);
    bool OpensMenu(UINT message, WPARAM key) const;
    std::optional<CRect> DropDownRect() const;
    void ShowDropDownMenu();

    MenuHandle menu_;
    bool dropDownEnabled_ = true;
    bool hot_ = false;
    CSplitButtonPainter painter_;
};
