#include "KorvaneGUI/shell/frame/ChkdskWindow.h"

#include <shellapi.h>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneLib/Public/Common/Log.h"

namespace {

// The offer is a step of the frame's following of statuses, and logs under its name.
constexpr const char* kOfferLog = "CMainFrame::OnOperationStatusChanged";

void LaunchChkdsk(wchar_t letter) {
    constexpr const char* kLogFunction = kOfferLog;
    wchar_t systemFolder[MAX_PATH] = {};
    ::GetSystemDirectoryW(systemFolder, MAX_PATH);
    const std::wstring file = Format(L"%s\\CMD.EXE", systemFolder);
    const std::wstring parameters = Format(L"/K \"%s\\CHKDSK.EXE\" /F %C:", systemFolder, letter);
    SHELLEXECUTEINFOW request{.cbSize = sizeof request,
                              .fMask = SEE_MASK_FLAG_NO_UI,
                              .lpFile = file.c_str(),
                              .lpParameters = parameters.c_str(),
                              .nShow = SW_SHOWNORMAL};
    if (::ShellExecuteExW(&request))
        LOG(1, L"Launching \"%s %s\" completed successfully.", file, parameters);
    else
        LOG(1, L"Launching \"%s %s\" failed with error code %d.", file, parameters, ::GetLastError());
}

}  // namespace

void OfferChkdsk(HWND owner, wchar_t letter) {
    constexpr const char* kLogFunction = kOfferLog;
    if (!AskYesOrNo(owner, IDS_OFFER_CHKDSK, IDS_PRODUCT_NAME, MB_ICONQUESTION)) {
        LOG(1, L"User canceled running CHKDSK /F for volume %C:", letter);
        return;
    }
    LOG(1, L"Running CHKDSK /F for volume %C:", letter);
    LaunchChkdsk(letter);
}
