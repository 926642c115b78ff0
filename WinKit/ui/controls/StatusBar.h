#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "WinKit/ui/Window.h"

// A status bar of one pane, with the simple mode in which menu help covers it.
class CStatusBar : public CWindow {
public:
    void Create(HWND parent, int id = 0) {
        CreateSubclassed(STATUSCLASSNAMEW,
                         {.parent = parent, .style = WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, .id = id});
    }

    // Puts the bar at the bottom of its parent, and returns the client area that is left above it.
    CRect Dock() const {
        Send(WM_SIZE);
        Invalidate();
        CRect rest = Parent().ClientRect();
        rest.bottom -= ScreenRect().Height();
        return rest;
    }

    void LeaveSimpleMode() const { Send(SB_SIMPLE, FALSE); }
    void ShowSimpleText(const std::wstring& text) const {
        Send(SB_SIMPLE, TRUE);
        Send(SB_SETTEXTW, SB_SIMPLEID | SBT_NOBORDERS, text.c_str());
    }
};
