#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "WinKit/ui/WindowRef.h"

// A message box in the middle of its owner, or of the foreground window when it has none.
int CenteredMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// In the middle of the screen when the parent is not visible.
void CenterWindowOnParent(CWindowRef window);

// The x at which to open a menu: a point that lies on no monitor is moved sideways to the nearest one.
int KeepPointOnMonitor(int x, int y);

inline bool HasListSelection(CWindowRef listView) {
    return listView.Send(LVM_GETSELECTEDCOUNT) != 0;
}
