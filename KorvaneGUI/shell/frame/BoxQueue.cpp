#include "KorvaneGUI/shell/frame/BoxQueue.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "WinKit/ScopeExit.h"

namespace {

constexpr wchar_t kDialogClass[] = L"#32770";

struct SOwnedBox {
    HWND owner;
    HWND box = nullptr;
};

BOOL CALLBACK FindOwnedBox(HWND window, LPARAM found) {
    auto& search = *reinterpret_cast<SOwnedBox*>(found);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
    if (::GetWindow(window, GW_OWNER) != search.owner || std::wstring_view(name) != kDialogClass)
        return TRUE;
    search.box = window;
    return FALSE;
}

}  // namespace

bool CBoxQueue::IsOpen() const {
    return open_ || (frame_.Exists() && !frame_.IsEnabled());
}

void CBoxQueue::Later(std::function<void()> work) {
    pending_.push_back(std::move(work));
    Post();
}

int CBoxQueue::Show(const std::function<int()>& box, EReason reason) {
    const bool wasOpen = std::exchange(open_, true);
    const EReason wasReason = std::exchange(openReason_, reason);
    const ScopeExit closed([this, wasOpen, wasReason] {
        open_ = wasOpen;
        openReason_ = wasReason;
        if (!IsOpen() && !pending_.empty())
            Post();
    });
    return box();
}

void CBoxQueue::OnTaskEnded() {
    if (!open_ || openReason_ != EReason::RunningTask)
        return;
    SOwnedBox search{frame_};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindOwnedBox, reinterpret_cast<LPARAM>(&search));
    if (search.box)
        ::PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
}

// A box's own message loop delivers this message too; the work then waits for the box to close.
void CBoxQueue::OnRunMessage() {
    while (!IsOpen() && !pending_.empty()) {
        const auto work = std::move(pending_.front());
        pending_.pop_front();
        Show([&] {
            work();
            return 0;
        });
    }
}

void CBoxQueue::OnFrameEnabled() const {
    if (!pending_.empty())
        Post();
}

void CBoxQueue::Post() const {
    ::PostMessageW(frame_, kRunMessage, 0, 0);
}
