#pragma once

#include <windows.h>

#include <string>
#include <type_traits>

#include "WinKit/ui/Geometry.h"

// The everyday calls on a window that somebody else owns. It converts to and from HWND, and may be null.
class CWindowRef {
public:
    CWindowRef(HWND handle = nullptr) : handle_(handle) {}

    operator HWND() const { return handle_; }
    HWND Handle() const { return handle_; }
    bool Exists() const { return handle_ && ::IsWindow(handle_); }

    // The parameters may be numbers, handles or pointers.
    template <typename W = WPARAM, typename L = LPARAM>
    LRESULT Send(UINT message, W wParam = 0, L lParam = 0) const {
        return ::SendMessageW(handle_, message, Parameter<WPARAM>(wParam), Parameter<LPARAM>(lParam));
    }
    template <typename W = WPARAM, typename L = LPARAM>
    bool Post(UINT message, W wParam = 0, L lParam = 0) const {
        return handle_ && ::PostMessageW(handle_, message, Parameter<WPARAM>(wParam), Parameter<LPARAM>(lParam));
    }

    CWindowRef Parent() const { return ::GetParent(handle_); }
    CWindowRef TopLevel() const { return ::GetAncestor(handle_, GA_ROOT); }
    CWindowRef Item(int id) const { return ::GetDlgItem(handle_, id); }
    int Id() const { return ::GetDlgCtrlID(handle_); }
    std::wstring ClassName() const;

    std::wstring Text() const;
    void SetText(const std::wstring& text) const { ::SetWindowTextW(handle_, text.c_str()); }
    HFONT Font() const { return reinterpret_cast<HFONT>(Send(WM_GETFONT)); }
    void SetFont(HFONT font) const { Send(WM_SETFONT, font, TRUE); }
    bool IsChecked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
    void SetChecked(bool checked) const { Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }

    DWORD Style() const { return ::GetWindowLongW(handle_, GWL_STYLE); }
    DWORD ExStyle() const { return ::GetWindowLongW(handle_, GWL_EXSTYLE); }
    void ModifyStyle(DWORD remove, DWORD add) const { ::SetWindowLongW(handle_, GWL_STYLE, (Style() & ~remove) | add); }
    void ModifyExStyle(DWORD remove, DWORD add) const {
        ::SetWindowLongW(handle_, GWL_EXSTYLE, (ExStyle() & ~remove) | add);
    }

    bool IsEnabled() const { return ::IsWindowEnabled(handle_); }
    void Enable(bool enable = true) const { ::EnableWindow(handle_, enable); }
    bool IsVisible() const { return ::IsWindowVisible(handle_); }
    void Show(bool show = true) const { ::ShowWindow(handle_, show ? SW_SHOW : SW_HIDE); }
    bool HasFocus() const { return handle_ && ::GetFocus() == handle_; }
    void Focus() const { ::SetFocus(handle_); }

    CRect ClientRect() const;
    CRect ScreenRect() const;
    // Where the window lies in the coordinates that Move takes: its parent's, or the screen's for a top-level window.
    CRect Bounds() const;
    CPoint ToScreen(POINT client) const;
    CPoint ToClient(POINT screen) const;
    void Move(const CRect& bounds) const;
    void MoveTo(POINT corner) const { Move({corner, Bounds().Size()}); }
    void Resize(SIZE size) const { Move({Bounds().TopLeft(), size}); }
    // Centres a top-level window over a visible reference or else on the screen, and keeps it in the work area.
    void CenterOver(CWindowRef reference) const;

    // These do nothing on a null window, for which Windows would redraw the whole desktop.
    void Invalidate() const { Redraw(RDW_INVALIDATE | RDW_ERASE); }
    void Invalidate(const CRect& area) const;
    void Redraw(UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW) const;

    // Asks for one WM_MOUSELEAVE.
    void TrackMouseLeave() const;

    void SetTimer(UINT_PTR id, UINT milliseconds) const { ::SetTimer(handle_, id, milliseconds, nullptr); }
    void KillTimer(UINT_PTR id) const { ::KillTimer(handle_, id); }

    // Gives a top-level window the program's icon of that number, in both sizes.
    void SetIcons(int iconId) const;

protected:
    HWND handle_;

private:
    template <typename To, typename From>
    static To Parameter(From value) {
        if constexpr (std::is_pointer_v<From> || std::is_null_pointer_v<From>)
            return reinterpret_cast<To>(value);
        else
            return static_cast<To>(value);
    }
};

// The module that holds the program's window classes, dialogs, menus and images.
inline HINSTANCE ProgramInstance() {
    return ::GetModuleHandleW(nullptr);
}
