#pragma once

#include <windows.h>

#include "KorvaneGUI/shell/controls/color/ColorPalette.h"
#include "WinKit/ui/BufferedWindow.h"
#include "WinKit/ui/controls/ToolTip.h"

// The palette that drops down from a colour button.
class CColorPicker : public CBufferedWindow {
public:
    CColorPicker(SColorPickerItems items, COLORREF currentColor);

    // Holds the mouse and the keyboard until the user has chosen an item, or kNoItem by cancelling.
    int Run(CWindowRef button);

private:
    void Open(CWindowRef button);
    void AddTooltips();
    int TrackInput();
    // Returns whether the message accepts the item under the highlight.
    bool OnInput(const MSG& message);
    bool OnPopupKeyDown(UINT key);
    void SetHoverItem(int item);

    MessageResult OnMessage(const SMessage& message) override;
    void Paint(CDCRef dc) override;
    void DrawCell(CDCRef dc, int item) const;

    SColorPickerItems items_;
    FontHandle font_;
    PaletteHandle palette_;
    CColorPickerLayout layout_;
    int currentItem_;
    int hoverItem_ = kNoItem;
    CToolTip toolTip_;
};
