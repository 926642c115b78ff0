#include "WinKit/ui/Window.h"

#include <utility>

#include "WinKit/Error.h"

namespace {

constexpr wchar_t kObjectProperty[] = L"WinKit.Object";
// Stays with the window after its object has gone: others may have subclassed it since, so the chain is never undone.
constexpr wchar_t kNextProcedureProperty[] = L"WinKit.NextProcedure";

std::function<void(std::exception_ptr)> exceptionHandler;

WNDPROC NextProcedure(HWND window) {
    const auto next = reinterpret_cast<WNDPROC>(::GetPropW(window, kNextProcedureProperty));
    return next ? next : ::DefWindowProcW;
}

void SetNextProcedure(HWND window, WNDPROC next) {
    ::SetPropW(window, kNextProcedureProperty, reinterpret_cast<HANDLE>(next));
}

WNDPROC ReplaceProcedure(HWND window, WNDPROC procedure) {
    return reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void Register(const SWindowClass& windowClass, WNDPROC procedure) {
    const WNDCLASSW description{
        .style = windowClass.style,
        .lpfnWndProc = procedure,
        .hInstance = ProgramInstance(),
        .hCursor = ::LoadCursorW(nullptr, IDC_ARROW),
        .hbrBackground = reinterpret_cast<HBRUSH>(INT_PTR{windowClass.backgroundColor.value_or(-1) + 1}),
        .lpszClassName = windowClass.name,
    };
    ThrowLastErrorIf(!::RegisterClassW(&description) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS);
}

HWND CreateWindowOf(const wchar_t* className, const SWindowOptions& options, CWindow* object) {
    const CRect& bounds = options.bounds;
    const HMENU menuOrId = options.style & WS_CHILD ? reinterpret_cast<HMENU>(INT_PTR{options.id}) : options.menu;
    const HWND window =
        ::CreateWindowExW(options.exStyle, className, options.text.c_str(), options.style, bounds.left, bounds.top,
                          bounds.Width(), bounds.Height(), options.parent, menuOrId, ProgramInstance(), object);
    ThrowLastErrorIf(!window);
    return window;
}

}  // namespace

CWindowRef CreateControl(const wchar_t* className, const SWindowOptions& options) {
    const CWindowRef control = CreateWindowOf(className, options, nullptr);
    if (options.style & WS_CHILD) {
        if (const HFONT font = control.Parent().Font())
            control.SetFont(font);
    }
    return control;
}

CWindow::~CWindow() {
    if (const HWND window = Detach(); window && owned_)
        ::DestroyWindow(window);
}

void CWindow::Create(const SWindowClass& windowClass, const SWindowOptions& options) {
    Register(windowClass, FirstProcedure);
    CreateWindowOf(windowClass.name, options, this);
}

void CWindow::CreateSubclassed(const wchar_t* className, const SWindowOptions& options) {
    Adopt(CreateControl(className, options));
}

void CWindow::Subclass(HWND window) {
    ThrowIf(!window || ObjectOf(window), E_INVALIDARG);
    Detach();
    ThrowLastErrorIf(!::SetPropW(window, kObjectProperty, this));
    handle_ = window;
    owned_ = false;
    if (!::GetPropW(window, kNextProcedureProperty))
        SetNextProcedure(window, ReplaceProcedure(window, Procedure));
}

void CWindow::Adopt(HWND window) {
    Subclass(window);
    owned_ = true;
}

void CWindow::Destroy() {
    if (handle_)
        ::DestroyWindow(handle_);
}

HWND CWindow::Detach() {
    if (handle_)
        ::RemovePropW(handle_, kObjectProperty);
    return std::exchange(handle_, nullptr);
}

void CWindow::SetExceptionHandler(std::function<void(std::exception_ptr)> handler) {
    exceptionHandler = std::move(handler);
}

bool CWindow::Guarded(const std::function<void()>& action) noexcept {
    try {
        action();
        return true;
    } catch (...) {
        if (!exceptionHandler)
            std::terminate();
        exceptionHandler(std::current_exception());
        return false;
    }
}

LRESULT CWindow::Default(const SMessage& message) const {
    return ::CallWindowProcW(NextProcedure(handle_), handle_, message.id, message.wParam, message.lParam);
}

CWindow* CWindow::ObjectOf(HWND window) {
    return window ? static_cast<CWindow*>(::GetPropW(window, kObjectProperty)) : nullptr;
}

// The procedure of the program's own classes, until the message comes that names the window's object.
LRESULT CALLBACK CWindow::FirstProcedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam) {
    if (id != WM_NCCREATE)
        return ::DefWindowProcW(window, id, wParam, lParam);
    ReplaceProcedure(window, Procedure);
    SetNextProcedure(window, ::DefWindowProcW);
    auto* const object = static_cast<CWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    return Guarded([&] { object->Adopt(window); }) && Procedure(window, id, wParam, lParam);
}

LRESULT CALLBACK CWindow::Procedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam) {
    const WNDPROC next = NextProcedure(window);
    const SMessage message{id, wParam, lParam};
    MessageResult result;
    if (!Guarded([&] { result = Route(window, message); }) && id == WM_CREATE)
        return -1;
    if (id == WM_NCDESTROY) {
        if (CWindow* const object = ObjectOf(window))
            object->Detach();
        ::RemovePropW(window, kNextProcedureProperty);
    }
    return result ? *result : ::CallWindowProcW(next, window, id, wParam, lParam);
}

// Each step looks its object up afresh, since the step before may have destroyed it.
MessageResult CWindow::Route(HWND window, const SMessage& message) {
    const HWND control = ControlOf(message);
    if (CWindow* const object = ObjectOf(window))
        object->Observe(message);
    MessageResult result;
    if (CWindow* const object = ObjectOf(window))
        result = object->OnMessage(message);
    if (result || (!control && message.id != WM_COMMAND && message.id != WM_NOTIFY))
        return result;
    if (CWindow* const object = ObjectOf(window))
        result = object->Unpack(message);
    if (CWindow* const sender = ObjectOf(control); sender && !result && ::GetParent(control) == window)
        result = sender->OnReflected(message);
    return result;
}

MessageResult CWindow::Unpack(const SMessage& message) {
    if (message.id == WM_NOTIFY)
        return OnNotify(message.Data<NMHDR>());
    if (message.id == WM_COMMAND && OnCommand(LOWORD(message.wParam), HIWORD(message.wParam)))
        return 0;
    return kNotHandled;
}
