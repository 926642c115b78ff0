#include "WinKit/ui/controls/ToolTip.h"

void CToolTip::Create(HWND owner) {
    owner_ = owner;
    CreateSubclassed(TOOLTIPS_CLASSW, {.parent = owner, .style = WS_POPUP | TTS_NOPREFIX, .exStyle = WS_EX_TOPMOST});
}

void CToolTip::SetTool(UINT_PTR id, const CRect& area, const wchar_t* text) const {
    TOOLINFOW tool = Tool(id, area);
    Send(TTM_DELTOOLW, 0, &tool);
    tool.lpszText = text ? const_cast<wchar_t*>(text) : LPSTR_TEXTCALLBACKW;
    Send(TTM_ADDTOOLW, 0, &tool);
}

void CToolTip::MoveTool(UINT_PTR id, const CRect& area) const {
    const TOOLINFOW tool = Tool(id, area);
    Send(TTM_NEWTOOLRECTW, 0, &tool);
}

TOOLINFOW CToolTip::Tool(UINT_PTR id, const CRect& area) const {
    // The size is worked out from a null pointer, which only GCC takes for a constant.
    return {.cbSize = static_cast<UINT>(TTTOOLINFOW_V2_SIZE),
            .uFlags = TTF_SUBCLASS,
            .hwnd = owner_,
            .uId = id,
            .rect = area};
}
