#pragma once

#include <map>
#include <string>

#include "WinKit/Handle.h"
#include "WinKit/ui/WindowRef.h"

namespace HandleClosers {
inline void Menu(HMENU menu) {
    ::DestroyMenu(menu);
}
}  // namespace HandleClosers

using MenuHandle = UniqueHandle<HMENU, HandleClosers::Menu>;

inline MenuHandle LoadMenuResource(int id) {
    return MenuHandle{::LoadMenuW(ProgramInstance(), MAKEINTRESOURCEW(id))};
}

void SetMenuItemText(HMENU menu, int position, const std::wstring& text);

// Which commands are enabled and checked, kept apart from the menus that show them. A command starts out enabled.
class CCommandStates {
public:
    void Enable(int command, bool enabled) { enabled_[command] = enabled; }
    void Check(int command, bool checked) { checked_[command] = checked; }

    // Brings a menu and its submenus up to date, as on WM_INITMENUPOPUP.
    void ApplyTo(HMENU menu) const;

private:
    std::map<int, bool> enabled_;
    std::map<int, bool> checked_;
};
