#include "WinKit/ui/Message.h"

HWND ControlOf(const SMessage& message) {
    switch (message.id) {
    case WM_NOTIFY:
        return message.Data<NMHDR>().hwndFrom;
    case WM_DRAWITEM: {
        const auto& item = message.Data<DRAWITEMSTRUCT>();
        return item.CtlType == ODT_MENU ? nullptr : item.hwndItem;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<HWND>(message.lParam);
    default:
        return nullptr;
    }
}
