#include "KorvaneGUI/shell/controls/MultiLineStatic.h"

#include <algorithm>

MessageResult CMultiLineStatic::OnMessage(const SMessage& message) {
    if (message.id != WM_SETTEXT && message.id != WM_ENABLE && message.id != WM_UPDATEUISTATE)
        return CBufferedWindow::OnMessage(message);
    // The static control would draw its text at once, in its own way.
    Invalidate();
    return ::DefWindowProcW(handle_, message.id, message.wParam, message.lParam);
}

void CMultiLineStatic::Paint(CDCRef dc) {
    constexpr UINT kFormat = DT_WORDBREAK | DT_WORD_ELLIPSIS | DT_NOPREFIX;
    CRect area = ClientRect();
    dc.Fill(area, background_);

    const CSelection font(dc, DefaultGuiFont());
    const std::wstring text = Text();
    area.top = std::max<int>(0, (area.Height() - dc.Measure(text, kFormat, area.Width()).cy) / 2);
    dc.Write(text, area, kFormat, ::GetSysColor(COLOR_WINDOWTEXT));
}
