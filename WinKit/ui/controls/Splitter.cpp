#include "WinKit/ui/controls/Splitter.h"

#include <algorithm>
#include <utility>

#include "WinKit/ui/Gdi.h"

void CSplitterWindow::Create(HWND parent) {
    CWindow::Create({.name = L"WinKit.Splitter", .style = 0},
                    {.parent = parent,
                     .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                     .exStyle = WS_EX_CONTROLPARENT});
}

void CSplitterWindow::SetPanes(CWindowRef first, CWindowRef second) {
    first_ = first;
    second_ = second;
    LayOut();
}

int CSplitterWindow::BarHeight() const {
    constexpr int kBarHeight = 4;
    return ScaleY(kBarHeight);
}

bool CSplitterWindow::SetSplitterPos(int position, bool update) {
    const int usable = UsableHeight();
    const int previous = std::exchange(position_, Constrain(position == kMiddle ? usable / 2 : position));
    proportion_ = usable > 0 ? ::MulDiv(position_, kProportionScale, usable) : 0;
    if (update && position_ != previous)
        LayOut();
    return position_ != previous;
}

void CSplitterWindow::SetProportion(int proportion) {
    proportion_ = proportion;
    if (const int usable = UsableHeight(); usable > 0)
        position_ = Constrain(::MulDiv(proportion, usable, kProportionScale));
    LayOut();
}

void CSplitterWindow::LayOut() const {
    const CRect bar = BarRect();
    first_.Move({0, 0, bar.right, bar.top});
    second_.Move({0, bar.bottom, bar.right, ClientRect().bottom});
    Invalidate(bar);
}

int CSplitterWindow::Constrain(int position) {
    return std::max(0, std::min(position, UsableHeight()));
}

MessageResult CSplitterWindow::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_SIZE:
        if (message.wParam != SIZE_MINIMIZED)
            OnResized(std::exchange(height_, message.Size().cy));
        return 0;
    case WM_SETFOCUS:
        first_.Focus();
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
        return Forward(message, Parent());
    default:
        return OnMouse(message);
    }
}

MessageResult CSplitterWindow::OnMouse(const SMessage& message) {
    switch (message.id) {
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(message.wParam) != handle_)
            return kNotHandled;
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
        return TRUE;
    case WM_LBUTTONDOWN:
        if (BarRect().Contains(message.Point())) {
            gripOffset_ = message.Point().y - position_;
            ::SetCapture(handle_);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (::GetCapture() == handle_ && SetSplitterPos(std::max<int>(0, message.Point().y - gripOffset_)))
            Redraw(RDW_ALLCHILDREN | RDW_UPDATENOW);
        return 0;
    case WM_LBUTTONUP:
        ::ReleaseCapture();
        return 0;
    default:
        return kNotHandled;
    }
}
