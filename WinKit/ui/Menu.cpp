#include "WinKit/ui/Menu.h"

void SetMenuItemText(HMENU menu, int position, const std::wstring& text) {
    const MENUITEMINFOW item{
        .cbSize = sizeof item, .fMask = MIIM_STRING, .dwTypeData = const_cast<wchar_t*>(text.c_str())};
    ::SetMenuItemInfoW(menu, position, TRUE, &item);
}

void CCommandStates::ApplyTo(HMENU menu) const {
    for (const auto& [command, enabled] : enabled_)
        ::EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    for (const auto& [command, checked] : checked_)
        ::CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}
