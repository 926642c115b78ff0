#include "KorvaneGUI/shell/controls/color/ColorButton.h"

#include <commdlg.h>

#include <array>

#include "KorvaneGUI/shell/controls/color/ColorPicker.h"
#include "WinKit/ui/DeviceContext.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kArrowWidth = 4;

// The custom colours of the system's dialog last as long as the process.
COLORREF* CustomColors() {
    static auto colors = [] {
        std::array<COLORREF, 16> white;
        white.fill(RGB(255, 255, 255));
        return white;
    }();
    return colors.data();
}

// Draws the arrow and its separator at the right of the area, and returns what is left of it.
CRect DrawArrow(CDCRef dc, CRect area, COLORREF color) {
    const int edge = ::GetSystemMetrics(SM_CXEDGE);
    const int width = ScaleX(kArrowWidth);
    const int left = area.right - edge / 2 - width;
    const int top = area.Center().y - width / 4;
    const POINT arrow[] = {{left, top}, {left + width, top}, {left + width / 2, top + width / 2}};
    dc.FillPolygon(arrow, color);

    area.right = left - edge / 2;
    ::DrawEdge(dc, &area, EDGE_ETCHED, BF_RIGHT);
    area.right -= 2 * edge + 1;
    return area;
}

}  // namespace

void CColorButton::SubclassWindow(HWND button) {
    Subclass(button);
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CColorButton::SetColor(COLORREF color) {
    currentColor_ = color;
    Invalidate();
}

void CColorButton::SetDefaultColor(COLORREF color) {
    defaultColor_ = color;
    Invalidate();
}

MessageResult CColorButton::OnReflected(const SMessage& message) {
    if (message.id == WM_DRAWITEM) {
        DrawButton(message.Data<DRAWITEMSTRUCT>());
        return TRUE;
    }
    if (message.id != WM_COMMAND || HIWORD(message.wParam) != BN_CLICKED)
        return kNotHandled;
    OnClicked();
    return 0;
}

void CColorButton::DrawButton(const DRAWITEMSTRUCT& item) const {
    const CDCRef dc = item.hDC;
    const bool pushed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    CRect area = item.rcItem;
    ::DrawFrameControl(dc, &area, DFC_BUTTON,
                       DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pushed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
    if (pushed)
        area = area.Offset(1, 1);
    if (item.itemState & ODS_FOCUS) {
        const CRect focus{area.left, area.top, area.right - 1, area.bottom};
        ::DrawFocusRect(dc, &focus);
    }
    area = area.Inflated(-::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
    const CRect swatch = DrawArrow(dc, area, disabled ? ::GetSysColor(COLOR_GRAYTEXT) : kBlack);
    if (disabled)
        return;
    dc.Fill(swatch, currentColor_ == AutomaticColor ? defaultColor_ : currentColor_);
    dc.Frame(swatch, kBlack);
}

void CColorButton::OnClicked() {
    Invalidate();
    Notify(ColorNotifyDropDown);
    const std::optional<COLORREF> picked = Picker();
    if (picked && *picked != currentColor_) {
        SetColor(*picked);
        Notify(ColorNotifySelChange);
    }
    Notify(ColorNotifyCloseUp);
    Notify(picked ? ColorNotifySelEndOk : ColorNotifySelEndCancel);
    Invalidate();
}

std::optional<COLORREF> CColorButton::Picker() const {
    switch (const int item = CColorPicker(items_, currentColor_).Run(handle_)) {
    case kNoItem:
        return std::nullopt;
    case kAutomaticItem:
        return AutomaticColor;
    case kMoreColorsItem:
        return ChooseMoreColors();
    default:
        return kColorPalette[item].color;
    }
}

std::optional<COLORREF> CColorButton::ChooseMoreColors() const {
    CHOOSECOLORW request{.lStructSize = sizeof request,
                         .hwndOwner = handle_,
                         .rgbResult = currentColor_ == AutomaticColor ? defaultColor_ : currentColor_,
                         .lpCustColors = CustomColors(),
                         .Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT};
    return ::ChooseColorW(&request) ? std::optional(request.rgbResult) : std::nullopt;
}

void CColorButton::Notify(UINT code) const {
    SColorButtonNotify notification{{handle_, static_cast<UINT_PTR>(Id()), code}, TRUE, currentColor_};
    Parent().Send(WM_NOTIFY, Id(), &notification);
}
