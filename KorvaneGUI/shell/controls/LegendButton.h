#pragma once

#include "WinKit/ui/DeviceContext.h"
#include "WinKit/ui/Window.h"

// A flat button with a colour square before its text. A click toggles it before the parent hears of the click. It draws
// itself when the parent leaves WM_DRAWITEM unanswered.
class CLegendButton : public CWindow {
public:
    void Attach(HWND button);

    void SetColor(COLORREF color);
    bool IsPressed() const { return pressed_; }
    void SetPressed(bool pressed);

private:
    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnReflected(const SMessage& message) override;
    void SetHot(bool hot);
    void DrawLegendButton(CDCRef dc) const;

    bool pressed_ = false;
    bool hot_ = false;
    COLORREF color_ = 0;
};
