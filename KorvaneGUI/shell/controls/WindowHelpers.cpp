#include "KorvaneGUI/shell/controls/WindowHelpers.h"

#include <algorithm>
#include <utility>

#include "WinKit/Handle.h"

namespace {

void Unhook(HHOOK hook) {
    ::UnhookWindowsHookEx(hook);
}

// The box that is about to appear. A hook has no parameter of its own, and the update check shows boxes from its
// thread.
struct SComingBox {
    CWindowRef owner;
    UniqueHandle<HHOOK, Unhook> hook;
};
thread_local SComingBox* comingBox = nullptr;

void CenterBox(CWindowRef box, CWindowRef owner) {
    const CWindowRef reference = owner ? owner.Handle() : ::GetForegroundWindow();
    box.CenterOver(reference);
}

LRESULT CALLBACK CenteringHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code != HCBT_ACTIVATE)
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    comingBox->hook.Reset();
    CenterBox(reinterpret_cast<HWND>(wParam), comingBox->owner);
    return 0;
}

}  // namespace

int CenteredMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    SComingBox box{owner};
    SComingBox* const outer = std::exchange(comingBox, &box);
    box.hook.Reset(::SetWindowsHookExW(WH_CBT, CenteringHook, nullptr, ::GetCurrentThreadId()));
    const int answer = ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
    comingBox = outer;
    return answer;
}

void CenterWindowOnParent(CWindowRef window) {
    window.CenterOver(window.Parent());
}

int KeepPointOnMonitor(int x, int y) {
    MONITORINFO nearest{sizeof nearest};
    if (::MonitorFromPoint({x, y}, MONITOR_DEFAULTTONULL) ||
        !::GetMonitorInfoW(::MonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), &nearest))
        return x;
    return std::clamp<int>(x, nearest.rcWork.left, nearest.rcWork.right);
}
