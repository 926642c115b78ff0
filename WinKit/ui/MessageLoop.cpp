#include "WinKit/ui/MessageLoop.h"

#include <utility>

#include "WinKit/ui/WindowRef.h"

namespace {

// Visits copies and finds its place again after each, so that a handler may remove itself or others.
template <typename Handlers, typename Visit>
bool AnyOf(const Handlers& handlers, Visit visit) {
    for (auto next = handlers.begin(); next != handlers.end();) {
        const auto [cookie, handler] = *next;
        if (visit(handler))
            return true;
        next = handlers.upper_bound(cookie);
    }
    return false;
}

// Idle handlers often cause these themselves, and would then never come to rest.
bool ChangesNothing(UINT message) {
    return message == WM_PAINT || message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE;
}

}  // namespace

CMessageLoop& CMessageLoop::Instance() {
    static CMessageLoop loop;
    return loop;
}

CMessageLoop::Cookie CMessageLoop::AddFilter(Filter filter) {
    filters_.emplace(++lastCookie_, std::move(filter));
    return lastCookie_;
}

CMessageLoop::Cookie CMessageLoop::AddIdleHandler(IdleHandler handler) {
    idleHandlers_.emplace(++lastCookie_, std::move(handler));
    return lastCookie_;
}

void CMessageLoop::Remove(Cookie cookie) {
    filters_.erase(cookie);
    idleHandlers_.erase(cookie);
}

int CMessageLoop::Run() {
    MSG message{};
    for (bool idleDue = true;; idleDue |= !ChangesNothing(message.message)) {
        if (idleDue && !::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            RunIdleHandlers();
            idleDue = false;
        }
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0)
            return static_cast<int>(message.wParam);
        if (!IsFiltered(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

bool CMessageLoop::IsFiltered(MSG& message) {
    return AnyOf(filters_, [&](const Filter& filter) { return filter(message); });
}

void CMessageLoop::RunIdleHandlers() {
    AnyOf(idleHandlers_, [](const IdleHandler& handler) {
        handler();
        return false;
    });
}

bool HandleDialogKeys(HWND window, MSG& message) {
    const CWindowRef control = message.hwnd;
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && ::IsChild(window, control) &&
        control.Send(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        control.Send(BM_CLICK);
        return true;
    }
    return ::IsDialogMessageW(window, &message);
}
