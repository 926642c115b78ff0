#include "WinKit/ui/Dialog.h"

#include "WinKit/Error.h"

INT_PTR CDialog::DoModal(HWND owner) {
    modal_ = true;
    return ::DialogBoxParamW(ProgramInstance(), MAKEINTRESOURCEW(templateId_), owner, DialogProcedure,
                             reinterpret_cast<LPARAM>(this));
}

void CDialog::Create(HWND parent) {
    modal_ = false;
    ::CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(templateId_), parent, DialogProcedure,
                         reinterpret_cast<LPARAM>(this));
    ThrowLastErrorIf(!handle_);
}

void CDialog::End(INT_PTR result) {
    if (modal_)
        ::EndDialog(handle_, result);
    else
        Destroy();
}

bool CDialog::OnCommand(int id, int /*code*/) {
    if (!modal_ || (id != IDOK && id != IDCANCEL))
        return false;
    End(id);
    return true;
}

void CDialog::Observe(const SMessage& message) {
    if (message.id == WM_SIZE && message.wParam != SIZE_MINIMIZED)
        layout_.Apply(message.Size());
    else if (message.id == WM_GETMINMAXINFO && (Style() & WS_THICKFRAME))
        message.Data<MINMAXINFO>().ptMinTrackSize = {minimumSize_.cx, minimumSize_.cy};
}

INT_PTR CDialog::Start(HWND window) {
    const HWND focusBefore = ::GetFocus();
    const bool started = Guarded([&] {
        Adopt(window);
        layout_.Clear();
        minimumSize_ = ScreenRect().Size();
        OnInitDialog();
    });
    if (!started)
        End(-1);
    return ::GetFocus() == focusBefore;
}

// Once the window is subclassed, its messages reach the object before they would come here.
INT_PTR CALLBACK CDialog::DialogProcedure(HWND window, UINT id, WPARAM /*wParam*/, LPARAM lParam) {
    return id == WM_INITDIALOG ? reinterpret_cast<CDialog*>(lParam)->Start(window) : FALSE;
}
