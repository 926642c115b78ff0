#include "WinKit/ui/BufferedWindow.h"

MessageResult CBufferedWindow::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT: {
        const CPaintDC dc(handle_);
        Paint(CBufferedDC(dc, dc.DirtyRect()));
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(message.wParam));
        return 0;
    default:
        return kNotHandled;
    }
}
