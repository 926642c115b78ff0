#include "tests/driver/GuiAgent.h"

#include <array>
#include <span>
#include <string>
#include <utility>

#include "WinKit/Handle.h"

namespace {

constexpr UINT kPatienceMilliseconds = 90'000;

UINT CallMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"GuiAgent.Call");
    return message;
}

// A 32-bit function pops its own arguments, so it must get exactly as many as it takes.
template <size_t Count, size_t... Index>
INT_PTR Invoke(void* function, const SCall& call) {
    if constexpr (sizeof...(Index) == SCall::kMaxArguments) {
        return 0;
    } else {
        using Function = INT_PTR WINAPI(decltype(Index)...);
        if (call.argumentCount == Count)
            return reinterpret_cast<Function*>(function)(static_cast<size_t>(call.arguments[Index])...);
        return Invoke<Count + 1, Index..., Count>(function, call);
    }
}

void Execute(SCall& call) {
    const HMODULE library = ::LoadLibraryA(call.library);
    const auto function = reinterpret_cast<void*>(::GetProcAddress(library, call.function));
    if (!function)
        return;
    const auto base = reinterpret_cast<uintptr_t>(&call);
    for (const uint32_t offset : std::span(call.pointers, call.pointerCount))
        *reinterpret_cast<uintptr_t*>(base + offset) += base;
    call.result = Invoke<0>(function, call);
    call.done = true;
}

HMODULE PinThisLibrary() {
    HMODULE library = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"GuiAgent.dll", &library);
    return library;
}

LRESULT CALLBACK OnSentMessage(int code, WPARAM wParam, LPARAM lParam) {
    [[maybe_unused]] static const HMODULE pinned = PinThisLibrary();
    if (code == HC_ACTION && reinterpret_cast<CWPSTRUCT*>(lParam)->message == CallMessage())
        Execute(SharedCall());
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Menus, focus and the controls' structures can only be reached from inside the window's own process.
void ExecuteOnThreadOf(HWND window) {
    const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
    if (!thread)
        return;
    const HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, OnSentMessage, PinThisLibrary(), thread);
    ::SendMessageTimeoutW(window, CallMessage(), 0, 0, SMTO_NORMAL, kPatienceMilliseconds, nullptr);
    ::UnhookWindowsHookEx(hook);
}

BOOL CALLBACK Describe(HWND window, LPARAM listing) {
    wchar_t className[256] = L"";
    wchar_t text[2048] = L"";
    ::GetClassNameW(window, className, std::size(className));
    ::InternalGetWindowText(window, text, std::size(text));
    for (const std::wstring& field :
         {std::to_wstring(HandleToUlong(window)), std::to_wstring(::GetDlgCtrlID(window)),
          std::to_wstring(::IsWindowVisible(window)), std::wstring(className), std::wstring(text)})
        *reinterpret_cast<std::wstring*>(listing) += field + L'\0';
    return TRUE;
}

}  // namespace

SCall& SharedCall() {
    static const KernelHandle mapping{
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SCall::kMaxSize, L"GuiAgent.Call")};
    static void* const view = ::MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0);
    return *static_cast<SCall*>(view);
}

void MakeSharedCall() {
    if (SCall& call = SharedCall(); call.window)
        ExecuteOnThreadOf(reinterpret_cast<HWND>(static_cast<uintptr_t>(call.window)));
    else
        Execute(call);
}

// Handle, id, visibility, class and text of every descendant, or of the top-level windows. Returns the whole length.
AGENT_API size_t WINAPI ListWindows(HWND parent, wchar_t* buffer, size_t capacity) {
    std::wstring listing;
    if (parent)
        ::EnumChildWindows(parent, Describe, reinterpret_cast<LPARAM>(&listing));
    else
        ::EnumWindows(Describe, reinterpret_cast<LPARAM>(&listing));
    listing.copy(buffer, capacity);
    return listing.size();
}
