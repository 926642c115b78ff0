#include "WinKit/ui/Menu.h"

std::wstring MenuItemText(HMENU menu, int position) {
    std::wstring text(::GetMenuStringW(menu, position, nullptr, 0, MF_BYPOSITION), L'\0');
    text.resize(::GetMenuStringW(menu, position, text.data(), text.size() + 1, MF_BYPOSITION));
    return text;
}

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
