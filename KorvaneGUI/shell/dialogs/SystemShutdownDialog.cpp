#include "KorvaneGUI/shell/dialogs/SystemShutdownDialog.h"

#include <string>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/system/System.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/Text.h"

namespace {

constexpr UINT_PTR kCountdownTimer = 0;
constexpr char kShutdownLogName[] = "CSystemShutdownDialog::ShutdownSystem";
constexpr UINT kOneSecond = 1000;

}  // namespace

CSystemShutdownDialog::CSystemShutdownDialog() : CDialog(IDD_SYSTEM_SHUTDOWN) {}

void CSystemShutdownDialog::OnInitDialog() {
    SetText(LoadText(IDS_SHUTDOWN_CAPTION));
    Item(IDCANCEL).SetText(LoadText(IDS_SHUTDOWN_CANCEL));
    Item(IDC_SHUTDOWN_NOW).SetText(LoadText(IDS_SHUTDOWN_NOW));
    ShowCountdown();
    SetTimer(kCountdownTimer, kOneSecond);
    EnableShutdownPrivilege(
        {.enabling = "CSystemShutdownDialog::OnInitDialog", .setting = "CSystemShutdownDialog::SetPrivilege"});
    CenterWindowOnParent(handle_);
}

MessageResult CSystemShutdownDialog::OnMessage(const SMessage& message) {
    if (message.id != WM_TIMER || message.wParam != kCountdownTimer)
        return kNotHandled;
    OnTimer();
    return 0;
}

bool CSystemShutdownDialog::OnCommand(int id, int /*code*/) {
    if (id == IDC_SHUTDOWN_NOW)
        PowerOffSystem(kShutdownLogName);
    else if (id == IDCANCEL)
        End(IDCANCEL);
    return true;
}

// The timer runs on at zero, so a request that was refused is made again.
void CSystemShutdownDialog::OnTimer() {
    if (secondsLeft_ > 0)
        --secondsLeft_;
    ShowCountdown();
    if (secondsLeft_ == 0)
        PowerOffSystem(kShutdownLogName);
}

void CSystemShutdownDialog::ShowCountdown() const {
    Item(IDC_SHUTDOWN_MESSAGE)
        .SetText(secondsLeft_ > 0 ? ExpandInserts(LoadText(IDS_SHUTDOWN_COUNTDOWN), {std::to_wstring(secondsLeft_)})
                                  : LoadText(IDS_SHUTTING_DOWN));
}
