#include "KorvaneGUI/shell/app/GuiProgramInstance.h"

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/Handle.h"

namespace {

constexpr DWORD kCloseMilliseconds = 200;

BOOL CALLBACK CloseIfOurs(HWND window, LPARAM) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId())
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

int ShowProductMessage(int textId, UINT type) {
    return ::MessageBoxW(nullptr, LoadText(textId).c_str(), LoadText(IDS_PRODUCT_NAME).c_str(), type);
}

}  // namespace

CGuiProgramInstance::CGuiProgramInstance()
    : helper_(CreateGuiPresentEvent, CreateGuiTerminateEvent, [this] { Close(); }) {
    helper_.Initialize();
}

// The windows get a moment to close and save their settings; a process still running then is ended.
void CGuiProgramInstance::Close() {
    const KernelHandle process{::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, ::GetCurrentProcessId())};
    if (!process) {
        LOG(1, L"Cannot open process with id: %d (code: 0x%x)", ::GetCurrentProcessId(), ::GetLastError());
        return;
    }
    ::EnumWindows(CloseIfOurs, 0);
    if (::WaitForSingleObject(process.Get(), kCloseMilliseconds) == WAIT_TIMEOUT)
        ::ExitProcess(0);
}

void CGuiProgramInstance::ShowOtherInstancesWarning() {
    LOG(1, L"Korvane is already running");
    ShowProductMessage(IDS_ALREADY_RUNNING, MB_OK);
}

bool CGuiProgramInstance::AskToCloseOtherInstances() {
    return ShowProductMessage(IDS_CLOSE_OTHER_INSTANCES, MB_YESNO) == IDYES;
}
