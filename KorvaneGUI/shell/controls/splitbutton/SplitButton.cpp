#include "KorvaneGUI/shell/controls/splitbutton/SplitButton.h"

#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

namespace {

constexpr UINT_PTR kAnimationTimer = 200;
constexpr UINT kAnimationTickMilliseconds = 50;
constexpr int kArrowPartWidth = 20;

}  // namespace

void CSplitButton::Attach(HWND button) {
    Subclass(button);
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    menu_ = LoadMenuResource(IDR_DEFRAG_BUTTON_MENU);
    painter_.Reset(button);
    if (painter_.IsAnimated())
        SetTimer(kAnimationTimer, kAnimationTickMilliseconds);
}

void CSplitButton::EnableDropDown(bool enable) {
    dropDownEnabled_ = enable;
    Invalidate();
}

MessageResult CSplitButton::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        painter_.Reset(handle_);
        Invalidate();
        return kNotHandled;
    case BM_SETSTYLE:
        // The dialog manager would take the owner-draw style away when it makes this the default button.
        return 0;
    case WM_TIMER:
        if (message.wParam != kAnimationTimer)
            return kNotHandled;
        if (painter_.Tick())
            Invalidate();
        return 0;
    case WM_COMMAND:
        return Forward(message, Parent());
    default:
        return OnInput(message);
    }
}

MessageResult CSplitButton::OnInput(const SMessage& message) {
    switch (message.id) {
    case WM_GETDLGCODE:
        if (message.lParam && OpensMenu(message.Data<MSG>().message, message.Data<MSG>().wParam))
            return DLGC_WANTARROWS;
        return DLGC_DEFPUSHBUTTON;
    case WM_KEYDOWN:
        if (!OpensMenu(message.id, message.wParam))
            return kNotHandled;
        ShowDropDownMenu();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!DropDownRect().value_or(CRect()).Contains(message.Point()))
            return kNotHandled;
        ShowDropDownMenu();
        return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        SetHot(message.id == WM_MOUSEMOVE);
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

MessageResult CSplitButton::OnReflected(const SMessage& message) {
    if (message.id != WM_DRAWITEM)
        return kNotHandled;
    DrawItem(message.Data<DRAWITEMSTRUCT>());
    return TRUE;
}

void CSplitButton::DrawItem(const DRAWITEMSTRUCT& item) {
    painter_.Draw(CBufferedDC(item.hDC, ClientRect()), {.disabled = (item.itemState & ODS_DISABLED) != 0,
                                                        .pressed = (item.itemState & ODS_SELECTED) != 0,
                                                        .hot = hot_,
                                                        .focused = (item.itemState & ODS_FOCUS) != 0,
                                                        .dropDown = DropDownRect()});
}

void CSplitButton::SetHot(bool hot) {
    if (hot)
        TrackMouseLeave();
    if (std::exchange(hot_, hot) != hot)
        Invalidate();
}

bool CSplitButton::OpensMenu(UINT message, WPARAM key) const {
    return dropDownEnabled_ && message == WM_KEYDOWN && (key == VK_DOWN || key == VK_UP);
}

std::optional<CRect> CSplitButton::DropDownRect() const {
    if (!dropDownEnabled_)
        return std::nullopt;
    CRect part = ClientRect();
    part.left = part.right - ScaleX(kArrowPartWidth);
    return part;
}

void CSplitButton::ShowDropDownMenu() {
    const HMENU popup = ::GetSubMenu(menu_.Get(), 0);
    SetMenuItemText(popup, 0, LoadText(IDS_DROP_DOWN_DEFRAGMENT));
    SetMenuItemText(popup, 1, LoadText(IDS_DROP_DOWN_QUICK_DEFRAG));
    const CPoint corner = ToScreen({1, ClientRect().bottom + 1});
    ::TrackPopupMenuEx(popup, TPM_RIGHTBUTTON, KeepPointOnMonitor(corner.x, corner.y), corner.y, handle_, nullptr);
    // The mouse may have left unannounced while the menu held it.
    SetHot(false);
}
