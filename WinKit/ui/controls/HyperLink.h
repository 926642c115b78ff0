#pragma once

#include <string>

#include "WinKit/ui/DeviceContext.h"
#include "WinKit/ui/Window.h"
#include "WinKit/ui/controls/ToolTip.h"

// Turns a static control into a link that the mouse, Enter or the space bar opens. The control's text is the label.
class CHyperLink : public CWindow {
public:
    void Attach(HWND label);

    void SetTarget(std::wstring target) { target_ = std::move(target); }
    // A link has no tip until it is given one.
    void SetToolTip(const std::wstring& text);
    void SetColors(COLORREF link, COLORREF visited);
    CSize IdealSize() const;
    void Navigate();

protected:
    MessageResult OnMessage(const SMessage& message) override;

private:
    MessageResult OnInput(const SMessage& message);
    void Paint(CDCRef dc) const;
    void Repaint() const;
    FontHandle UnderlinedFont() const;
    CRect LabelRect() const;
    bool IsUnderCursor() const;

    std::wstring target_;
    COLORREF linkColor_ = RGB(0, 0, 255);
    COLORREF visitedColor_ = RGB(128, 0, 128);
    bool visited_ = false;
    CToolTip toolTip_;
};
