#include "KorvaneGUI/shell/controls/LegendButton.h"

#include <utility>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDarkEdge = RGB(128, 128, 128);
constexpr COLORREF kLightEdge = RGB(200, 200, 200);

constexpr int kSquareLeft = 5;
constexpr int kSquareSide = 16;
constexpr int kTextGap = 10;

}  // namespace

void CLegendButton::Attach(HWND button) {
    Subclass(button);
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CLegendButton::SetColor(COLORREF color) {
    color_ = color;
    Invalidate();
}

void CLegendButton::SetPressed(bool pressed) {
    pressed_ = pressed;
    Invalidate();
}

void CLegendButton::SetHot(bool hot) {
    if (std::exchange(hot_, hot) == hot)
        return;
    if (hot)
        TrackMouseLeave();
    Invalidate();
}

MessageResult CLegendButton::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // An owner-drawn button would report the second of two quick clicks as something else.
        SetPressed(!pressed_);
        return Default({WM_LBUTTONDOWN, message.wParam, message.lParam});
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        SetHot(message.id == WM_MOUSEMOVE);
        return kNotHandled;
    case WM_ERASEBKGND:
        return TRUE;
    default:
        return kNotHandled;
    }
}

MessageResult CLegendButton::OnReflected(const SMessage& message) {
    if (message.id != WM_DRAWITEM)
        return kNotHandled;
    DrawLegendButton(CBufferedDC(message.Data<DRAWITEMSTRUCT>().hDC, ClientRect()));
    return TRUE;
}

void CLegendButton::DrawLegendButton(CDCRef dc) const {
    const CRect client = ClientRect();
    dc.Fill(client, kWhite);
    if (pressed_)
        dc.Frame(client, kDarkEdge, kLightEdge);
    else if (hot_)
        dc.Frame(client, kLightEdge, kDarkEdge);

    const CRect content = pressed_ ? client.Offset(1, 1) : client;
    const CSize side{ScaleX(kSquareSide), ScaleY(kSquareSide)};
    const CRect square{CPoint(content.left + ScaleX(kSquareLeft), content.Centered(side).top), side};
    dc.Fill(square, color_);
    dc.Frame(square, kBlack);

    const CSelection font(dc, DefaultGuiFont());
    dc.Write(Text(), {square.right + ScaleX(kTextGap), content.top, content.right, content.bottom},
             DT_SINGLELINE | DT_VCENTER, kBlack);
}
