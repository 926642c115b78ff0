#include "WinKit/ui/WindowRef.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "WinKit/ui/Gdi.h"

std::wstring CWindowRef::ClassName() const {
    wchar_t name[256];
    return std::wstring(name, ::GetClassNameW(handle_, name, std::size(name)));
}

std::wstring CWindowRef::Text() const {
    std::wstring text(::GetWindowTextLengthW(handle_), L'\0');
    text.resize(::GetWindowTextW(handle_, text.data(), text.size() + 1));
    return text;
}

CRect CWindowRef::ClientRect() const {
    CRect rect;
    ::GetClientRect(handle_, &rect);
    return rect;
}

CRect CWindowRef::ScreenRect() const {
    CRect rect;
    ::GetWindowRect(handle_, &rect);
    return rect;
}

CRect CWindowRef::Bounds() const {
    CRect rect = ScreenRect();
    if (Style() & WS_CHILD)
        ::MapWindowPoints(nullptr, Parent(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

CPoint CWindowRef::ToScreen(POINT client) const {
    ::ClientToScreen(handle_, &client);
    return client;
}

CPoint CWindowRef::ToClient(POINT screen) const {
    ::ScreenToClient(handle_, &screen);
    return screen;
}

void CWindowRef::Move(const CRect& bounds) const {
    ::SetWindowPos(handle_, nullptr, bounds.left, bounds.top, std::max(bounds.Width(), 0), std::max(bounds.Height(), 0),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowRef::CenterOver(CWindowRef reference) const {
    MONITORINFO monitor{sizeof monitor};
    ::GetMonitorInfoW(::MonitorFromWindow(reference ? reference : *this, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const CRect work = monitor.rcWork;
    const bool shown = reference.IsVisible() && !::IsIconic(reference);
    const CRect wanted = (shown ? reference.ScreenRect() : work).Centered(ScreenRect().Size());
    MoveTo({std::max(work.left, std::min(wanted.left, work.right - wanted.Width())),
            std::max(work.top, std::min(wanted.top, work.bottom - wanted.Height()))});
}

void CWindowRef::Invalidate(const CRect& area) const {
    if (handle_)
        ::InvalidateRect(handle_, &area, TRUE);
}

void CWindowRef::Redraw(UINT flags) const {
    if (handle_)
        ::RedrawWindow(handle_, nullptr, nullptr, flags);
}

void CWindowRef::TrackMouseLeave() const {
    TRACKMOUSEEVENT request{sizeof request, TME_LEAVE, handle_};
    ::TrackMouseEvent(&request);
}

void CWindowRef::SetIcons(int iconId) const {
    // The system's own cache (LR_SHARED) ignores the size, and would give the large icon again for the small one.
    static std::map<std::pair<int, int>, IconHandle> loaded;
    const auto load = [iconId](int metric) {
        const int side = ::GetSystemMetrics(metric);
        IconHandle& icon = loaded[{iconId, side}];
        if (!icon)
            icon = LoadIconResource(iconId, {side, side});
        return icon.Get();
    };
    Send(WM_SETICON, ICON_BIG, load(SM_CXICON));
    Send(WM_SETICON, ICON_SMALL, load(SM_CXSMICON));
}
