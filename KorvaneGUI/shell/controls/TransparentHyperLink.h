#pragma once

#include "WinKit/ui/controls/HyperLink.h"

// A link behind whose text the parent shows.
class CTransparentHyperLink : public CHyperLink {
private:
    MessageResult OnMessage(const SMessage& message) override {
        return message.id == WM_ERASEBKGND ? TRUE : CHyperLink::OnMessage(message);
    }
};

// The control for a link to attach to; it is hidden at first.
inline CWindowRef CreateHyperLinkLabel(HWND parent, int id = 0) {
    return CreateControl(L"STATIC",
                         {.parent = parent, .style = WS_CHILD | WS_TABSTOP, .id = id, .text = L"HyperLinkLabel"});
}
