#pragma once

#include "WinKit/ui/Window.h"

// Two panes, one above the other, and a bar between them that the user drags. Commands and notifications of the panes
// go on to the splitter's parent.
class CSplitterWindow : public CWindow {
public:
    static constexpr int kMiddle = -1;
    static constexpr int kProportionScale = 10000;

    void Create(HWND parent);
    void SetPanes(CWindowRef first, CWindowRef second);

    // The first pane's height.
    int Position() const { return position_; }
    // The bar's place in ten-thousandths of the usable height, as the user or SetSplitterPos last put it.
    int Proportion() const { return proportion_; }
    int BarHeight() const;
    int UsableHeight() const { return ClientRect().Height() - BarHeight(); }

    // Moves the bar as far as Constrain allows, lays the panes out if asked to, and returns whether it moved.
    bool SetSplitterPos(int position, bool update = true);
    // Puts the bar at a proportion, which is remembered as given even where Constrain holds the bar back.
    void SetProportion(int proportion);
    void LayOut() const;

protected:
    // The nearest position that is allowed.
    virtual int Constrain(int position);
    // Called when the height has changed, to place the bar and lay out. This one keeps the proportion.
    virtual void OnResized(int /*previousHeight*/) { SetProportion(proportion_); }

    MessageResult OnMessage(const SMessage& message) override;

private:
    MessageResult OnMouse(const SMessage& message);
    CRect BarRect() const { return {0, position_, ClientRect().right, position_ + BarHeight()}; }

    CWindowRef first_;
    CWindowRef second_;
    int position_ = 0;
    int proportion_ = kProportionScale / 2;
    int height_ = 0;
    int gripOffset_ = 0;
};
