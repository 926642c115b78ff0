#pragma once

#include "KorvaneGUI/shell/controls/TransparentHyperLink.h"
#include "WinKit/ui/controls/StatusBar.h"

// The bar at the foot of the frame: a link to the download page, or the help for the menu item under the cursor.
class CFrameStatusBar : public CStatusBar {
public:
    void Create(HWND frame);
    void RefreshTexts();

    // For the frame's WM_MENUSELECT.
    void OnMenuSelect(const SMessage& message);

private:
    CTransparentHyperLink link_;
};
