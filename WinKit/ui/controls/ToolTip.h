#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "WinKit/ui/Window.h"

// Tips for areas of one window. The control watches that window's mouse messages by itself.
class CToolTip : public CWindow {
public:
    void Create(HWND owner);

    // Adds a tool or replaces the one with that id. For a null text the owner is asked, by TTN_GETDISPINFOW.
    void SetTool(UINT_PTR id, const CRect& area, const wchar_t* text) const;
    void MoveTool(UINT_PTR id, const CRect& area) const;
    void Hide() const { Send(TTM_POP); }

private:
    TOOLINFOW Tool(UINT_PTR id, const CRect& area) const;

    HWND owner_ = nullptr;
};
