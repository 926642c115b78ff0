#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <string>

#include "WinKit/Thread.h"
#include "shredder/files/FileChoice.h"
#include "tests/support/Test.h"

namespace {

constexpr wchar_t kDialogClass[] = L"#32770";

HWND FindChildWithText(HWND parent, const std::wstring& text) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t buffer[256] = {};
        ::GetWindowTextW(child, buffer, static_cast<int>(std::size(buffer)));
        if (text == buffer)
            return child;
    }
    return nullptr;
}

// Accepts the folder dialog of the given thread as it comes up, and says whether it showed the title.
class CAcceptingUser {
public:
    CAcceptingUser(DWORD thread, std::wstring title)
        : thread_([this, thread, title = std::move(title)] {
              HWND dialog = nullptr;
              while (!(dialog = FindDialog(thread)))
                  ::Sleep(10);
              sawTitle_ = FindChildWithText(dialog, title) != nullptr;
              ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
          }) {}

    bool SawTitle() {
        thread_.Join();
        return sawTitle_;
    }

private:
    static HWND FindDialog(DWORD thread) {
        for (HWND window = ::FindWindowW(kDialogClass, nullptr); window;
             window = ::FindWindowExW(nullptr, window, kDialogClass, nullptr)) {
            if (::GetWindowThreadProcessId(window, nullptr) == thread && ::IsWindowVisible(window))
                return window;
        }
        return nullptr;
    }

    std::atomic<bool> sawTitle_ = false;
    const CThread thread_;
};

}  // namespace

TEST_CASE("the folder dialog shows its title and comes up with the initial folder chosen") {
    REQUIRE(SUCCEEDED(::OleInitialize(nullptr)));
    wchar_t system[MAX_PATH];
    REQUIRE(::GetSystemDirectoryW(system, MAX_PATH));
    for (const EFolderDialog style : {EFolderDialog::Classic, EFolderDialog::NewStyle}) {
        CAPTURE(static_cast<int>(style));
        CAcceptingUser user(::GetCurrentThreadId(), L"Where the files are");
        const auto chosen = BrowseForFolder(nullptr, L"Where the files are", system, style);
        CHECK(user.SawTitle());
        REQUIRE(chosen);
        CHECK(_wcsicmp(chosen->c_str(), system) == 0);
    }
    ::OleUninitialize();
}
