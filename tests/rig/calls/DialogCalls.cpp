// Dialogs that can be made to fail: while the switch "save-dialog-error" holds an error code, the save dialog fails
// with it at once and the common dialogs' error query answers with it; while "modeless-dialog-error" holds one, no
// modeless dialog can be made, and the last error is that code.

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "tests/rig/StandIn.h"

namespace Rig {
namespace {

DWORD ErrorOf(const wchar_t* switchName) {
    return std::stoul(Switch(switchName).value_or(L"0"), nullptr, 0);
}

DWORD SaveDialogError() {
    return ErrorOf(L"save-dialog-error");
}

}  // namespace

STAND_IN(BOOL, GetSaveFileNameW, (OPENFILENAMEW * request)) {
    return SaveDialogError() == 0 && ::GetSaveFileNameW(request);
}

STAND_IN(DWORD, CommDlgExtendedError, ()) {
    const DWORD error = SaveDialogError();
    return error != 0 ? error : ::CommDlgExtendedError();
}

STAND_IN(HWND, CreateDialogParamW,
         (HINSTANCE instance, const wchar_t* name, HWND parent, DLGPROC procedure, LPARAM parameter)) {
    if (const DWORD error = ErrorOf(L"modeless-dialog-error")) {
        ::SetLastError(error);
        return nullptr;
    }
    return ::CreateDialogParamW(instance, name, parent, procedure, parameter);
}

}  // namespace Rig
