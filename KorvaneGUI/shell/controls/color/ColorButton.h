#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "KorvaneGUI/shell/controls/color/ColorPalette.h"
#include "WinKit/ui/Window.h"

// The WM_NOTIFY codes of a colour button.
constexpr UINT ColorNotifySelChange = 0x8000;
constexpr UINT ColorNotifyDropDown = 0x8001;
constexpr UINT ColorNotifyCloseUp = 0x8002;
constexpr UINT ColorNotifySelEndOk = 0x8003;
constexpr UINT ColorNotifySelEndCancel = 0x8004;

struct SColorButtonNotify {
    NMHDR header;
    BOOL colorValid;
    COLORREF color;
};

// A push button that shows a colour and opens a palette to change it. Its parent leaves the button's WM_DRAWITEM and
// WM_COMMAND unanswered.
class CColorButton : public CWindow {
public:
    void SubclassWindow(HWND button);

    // May be AutomaticColor, for which the button shows its default colour.
    void SetColor(COLORREF color);
    void SetDefaultColor(COLORREF color);
    // An empty text takes the item out of the palette.
    void SetAutomaticText(const std::wstring& text) { items_.automaticText = text; }

private:
    MessageResult OnReflected(const SMessage& message) override;
    void DrawButton(const DRAWITEMSTRUCT& item) const;
    void OnClicked();
    std::optional<COLORREF> Picker() const;
    std::optional<COLORREF> ChooseMoreColors() const;
    void Notify(UINT code) const;

    SColorPickerItems items_;
    COLORREF currentColor_ = AutomaticColor;
    COLORREF defaultColor_ = ::GetSysColor(COLOR_APPWORKSPACE);
};
