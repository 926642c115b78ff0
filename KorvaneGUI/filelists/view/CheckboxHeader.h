#pragma once

#include "KorvaneGUI/filelists/view/RecordOrder.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Window.h"

namespace Common {

// A list view's header with a check box in one of its items. It shows sort arrows and can be locked.
class CCheckboxHorzHeaderCtrl : public CWindow {
public:
    explicit CCheckboxHorzHeaderCtrl(int boxItem) : boxItem_(boxItem) {}

    void ShowHeaderCheckBox(bool show);
    bool HasCheckBox() const { return box_.Exists(); }
    void SetCheck(bool checked) const { box_.SetChecked(checked); }

    // Takes the arrow off every other item.
    void SetSortArrow(SSortState sort) const;
    // What an item needs to show its whole title beside a sort arrow.
    int WidthWithArrow(int item) const;

    // A locked header ignores the mouse and the keyboard.
    void SetLocked(bool locked);
    bool IsLocked() const { return locked_; }

    // The state that the user has asked for.
    Signal<bool> CheckBoxClickedSignal;

private:
    MessageResult OnMessage(const SMessage& message) override;
    CRect BoxBounds() const;
    bool IsOnBoxItem(CPoint point) const;

    const int boxItem_;
    CWindowRef box_;
    bool locked_ = false;
};

}  // namespace Common
