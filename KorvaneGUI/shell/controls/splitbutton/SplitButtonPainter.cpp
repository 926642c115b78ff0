#include "KorvaneGUI/shell/controls/splitbutton/SplitButtonPainter.h"

#include <vsstyle.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int kThemedFocusInset = 3;
constexpr int kClassicInset = 4;
constexpr int kCaptionIndent = 2;
constexpr int kCaptionMargin = 1;

// Fades and the glow came with Windows Vista.
bool SystemAnimatesButtons() {
    constexpr DWORD kWindowsXp = 5;
    OSVERSIONINFOW version{sizeof version};
    return ::GetVersionExW(&version) && version.dwMajorVersion > kWindowsXp;
}

EButtonState StateOf(const SSplitButtonLook& look) {
    if (look.disabled)
        return EButtonState::Disabled;
    if (look.pressed)
        return EButtonState::Pressed;
    if (look.hot)
        return EButtonState::Hot;
    return look.focused ? EButtonState::Defaulted : EButtonState::Normal;
}

void DrawDropDown(CDCRef dc, const CRect& part, bool disabled) {
    constexpr int kArrowLeft = 14, kArrowRight = 8, kArrowHeight = 3, kSeparatorInset = 4;
    const int left = part.right - static_cast<int>(kArrowLeft * ScreenScaleX());
    const int right = part.right - static_cast<int>(kArrowRight * ScreenScaleX());
    const int top = part.Height() / 2;
    const POINT arrow[] = {{left, top}, {right, top}, {(left + right) / 2, top + ScaleY(kArrowHeight)}};
    dc.FillPolygon(arrow, disabled ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));

    const CRect separator =
        CRect(part.left, part.top, part.left + 1, part.bottom).Inflated(0, -ScaleY(kSeparatorInset));
    dc.Fill(separator, ::GetSysColor(COLOR_BTNSHADOW));
    dc.Fill(separator.Offset(1, 0), ::GetSysColor(COLOR_3DLIGHT));
}

}  // namespace

SCaptionPlacement GetCaptionPlacement(DWORD buttonStyle) {
    const DWORD horizontal = buttonStyle & BS_CENTER;
    const DWORD vertical = buttonStyle & BS_VCENTER;
    const UINT alignment = horizontal == BS_LEFT ? DT_LEFT : horizontal == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    const UINT lines = buttonStyle & BS_MULTILINE ? DT_WORDBREAK : DT_WORDBREAK | DT_SINGLELINE;
    using EVertical = SCaptionPlacement::EVertical;
    return {alignment | lines, vertical == BS_TOP      ? EVertical::Top
                               : vertical == BS_BOTTOM ? EVertical::Bottom
                                                       : EVertical::Center};
}

CRect PlaceCaption(const CRect& area, int textHeight, SCaptionPlacement::EVertical vertical) {
    CRect placed = area;
    const int room = area.Height() - textHeight;
    if (vertical == SCaptionPlacement::EVertical::Bottom)
        placed.top = area.bottom - textHeight;
    else if (vertical == SCaptionPlacement::EVertical::Center && room > 0)
        placed.top += room / 2;
    return placed;
}

void CSplitButtonPainter::Reset(CWindowRef button) {
    button_ = button;
    animate_ = SystemAnimatesButtons();
    previousFace_ = {};
    state_.reset();
    theme_.Open(button, L"Button");
}

void CSplitButtonPainter::Draw(CDCRef dc, const SSplitButtonLook& look) {
    CRect content = theme_.IsOpen() ? DrawThemedFace(dc, StateOf(look)) : DrawClassicFace(dc, look);
    if (look.focused && !UiStateHas(UISF_HIDEFOCUS)) {
        const int inset = theme_.IsOpen() ? kThemedFocusInset : kClassicInset;
        const CRect focus = button_.ClientRect().Inflated(-inset, -inset);
        ::DrawFocusRect(dc, &focus);
    }
    if (look.dropDown) {
        DrawDropDown(dc, *look.dropDown, look.disabled);
        content.right = std::min(content.right, look.dropDown->left);
    }
    DrawCaption(dc, content, look);
}

CRect CSplitButtonPainter::DrawThemedFace(CDCRef dc, EButtonState state) {
    if (animate_ && state_ && state != *state_) {
        ATLX::CImage face = PictureOf(*state_);
        BlendEffects(ATLX::CImageDC(face));
        previousFace_ = std::move(face);
        animation_.StartFade(*state_, state);
    }
    state_ = state;
    DrawBackground(dc, state);
    if (animate_)
        BlendEffects(dc);
    return button_.ClientRect();
}

void CSplitButtonPainter::DrawBackground(CDCRef dc, EButtonState state) const {
    dc.Fill(button_.ClientRect(), ::GetSysColor(COLOR_BTNFACE));
    theme_.DrawBackground(dc, BP_PUSHBUTTON, static_cast<int>(state), button_.ClientRect());
}

ATLX::CImage CSplitButtonPainter::PictureOf(EButtonState state) const {
    ATLX::CImage picture;
    if (picture.Create(button_.ClientRect().Width(), button_.ClientRect().Height()))
        DrawBackground(ATLX::CImageDC(picture), state);
    return picture;
}

void CSplitButtonPainter::BlendEffects(CDCRef dc) const {
    const CRect client = button_.ClientRect();
    if (animation_.IsFading())
        previousFace_.DrawTranslucent(dc, client, animation_.FadeOpacity());
    else if (state_ == EButtonState::Defaulted)
        PictureOf(EButtonState::Hot).DrawTranslucent(dc, client.Inflated(-1, -1), animation_.GlowOpacity());
}

CRect CSplitButtonPainter::DrawClassicFace(CDCRef dc, const SSplitButtonLook& look) const {
    const CRect client = button_.ClientRect();
    dc.Fill(client, ::GetSysColor(COLOR_BTNFACE));
    CRect frame = look.focused && !look.pressed ? client.Inflated(-1, -1) : client;
    ::DrawFrameControl(dc, &frame, DFC_BUTTON,
                       DFCS_BUTTONPUSH | (look.pressed ? DFCS_PUSHED : 0) | (look.disabled ? DFCS_INACTIVE : 0));
    if (look.focused)
        dc.Frame(client, ::GetSysColor(COLOR_BTNTEXT));
    const int shift = look.pressed ? 1 : 0;
    return client.Inflated(-kClassicInset, -kClassicInset).Offset(shift, shift - 1);
}

void CSplitButtonPainter::DrawCaption(CDCRef dc, CRect area, const SSplitButtonLook& look) const {
    const SCaptionPlacement placement = GetCaptionPlacement(button_.Style());
    const UINT format = placement.format | (UiStateHas(UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0);
    std::wstring text = button_.Text();
    if (format & DT_SINGLELINE)
        std::ranges::replace(text, L'\n', L' ');
    const CSelection font(dc, button_.Font());
    area = {std::max<int>(area.left + kCaptionIndent, 0), area.top + kCaptionMargin, area.right - kCaptionMargin,
            area.bottom - kCaptionMargin};
    area = PlaceCaption(area, dc.Measure(text, format, button_.ClientRect().Width()).cy, placement.vertical);
    if (theme_.IsOpen()) {
        theme_.Write(dc, BP_PUSHBUTTON, static_cast<int>(StateOf(look)), text, format, area);
    } else if (look.disabled) {
        dc.Write(text, area.Offset(1, 1), format, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        dc.Write(text, area, format, ::GetSysColor(COLOR_BTNSHADOW));
    } else {
        dc.Write(text, area, format, ::GetSysColor(COLOR_BTNTEXT));
    }
}

bool CSplitButtonPainter::UiStateHas(UINT flag) const {
    return (button_.Send(WM_QUERYUISTATE) & flag) != 0;
}
