// The common dialogs, which can be made to fail: while the switch "save-dialog-error" holds an error code, the save
// dialog fails with it at once and the dialogs' error query answers with it.

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "tests/rig/StandIn.h"

namespace Rig {
namespace {

constexpr wchar_t kSaveDialogError[] = L"save-dialog-error";

DWORD SaveDialogError() {
    return std::stoul(Switch(kSaveDialogError).value_or(L"0"), nullptr, 0);
}

}  // namespace

STAND_IN(BOOL, GetSaveFileNameW, (OPENFILENAMEW * request)) {
    return SaveDialogError() == 0 && ::GetSaveFileNameW(request);
}

STAND_IN(DWORD, CommDlgExtendedError, ()) {
    const DWORD error = SaveDialogError();
    return error != 0 ? error : ::CommDlgExtendedError();
}

}  // namespace Rig
