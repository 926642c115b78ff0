#pragma once

#include <windows.h>

#include <optional>

#include "KorvaneGUI/shell/controls/image/Image.h"
#include "KorvaneGUI/shell/controls/splitbutton/ButtonAnimation.h"
#include "KorvaneGUI/shell/controls/splitbutton/ThemeLibrary.h"
#include "WinKit/ui/DeviceContext.h"

struct SSplitButtonLook {
    bool disabled;
    bool pressed;
    bool hot;
    bool focused;
    std::optional<CRect> dropDown;  // the arrow part, if there is one
};

// How a button's style places its caption.
struct SCaptionPlacement {
    enum class EVertical { Top, Center, Bottom };
    UINT format;  // the horizontal alignment and the line breaking, for DrawText
    EVertical vertical;
};
SCaptionPlacement GetCaptionPlacement(DWORD buttonStyle);

// Where a caption of that height goes in the area.
CRect PlaceCaption(const CRect& area, int textHeight, SCaptionPlacement::EVertical vertical);

// Draws a split button in the visual style, or else in the classic look.
class CSplitButtonPainter {
public:
    // Also for a change of theme or colours.
    void Reset(CWindowRef button);

    void Draw(CDCRef dc, const SSplitButtonLook& look);

    bool IsAnimated() const { return animate_; }
    // Returns whether the button needs repainting.
    bool Tick() { return state_ && animation_.Tick(*state_); }

private:
    // Both return the area for the button's content.
    CRect DrawThemedFace(CDCRef dc, EButtonState state);
    CRect DrawClassicFace(CDCRef dc, const SSplitButtonLook& look) const;

    void DrawBackground(CDCRef dc, EButtonState state) const;
    ATLX::CImage PictureOf(EButtonState state) const;
    void BlendEffects(CDCRef dc) const;
    void DrawCaption(CDCRef dc, CRect area, const SSplitButtonLook& look) const;
    bool UiStateHas(UINT flag) const;

    CWindowRef button_;
    CThemeLibrary theme_;
    bool animate_ = false;
    std::optional<EButtonState> state_;  // as last drawn with the theme
    CButtonAnimation animation_;
    ATLX::CImage previousFace_;
};
