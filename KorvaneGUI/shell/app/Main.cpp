#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <memory>

#include "KorvaneGUI/boottime/BootTimeCommands.h"
#include "KorvaneGUI/boottime/NativeInstaller.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/app/CommandLine.h"
#include "KorvaneGUI/shell/app/GuiProgramInstance.h"
#include "KorvaneGUI/shell/app/Wow64.h"
#include "KorvaneGUI/shell/frame/MainFrame.h"
#include "KorvaneGUI/shell/settings/ConfigStoragePolicy.h"
#include "KorvaneLib/Public/Common/GuardedCall.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/instance/ProgramInstanceMonitor.h"
#include "KorvaneLib/Public/Common/system/System.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/verify/Verification.h"
#include "WinKit/ScopeExit.h"
#include "WinKit/ui/MessageLoop.h"

namespace {

constexpr int kCannotStart = -1;

bool IsWindows2000() {
    return LOWORD(::GetVersion()) == MAKEWORD(5, 0);
}

void LogEscapedException(std::exception_ptr exception) {
    CallGuarded("CWindow::Procedure", [&] { std::rethrow_exception(exception); });
}

int Run(int showCommand) {
    const HRESULT comResult = ::CoInitialize(nullptr);
    const ScopeExit releaseCom([&] { UninitializeComIfInitialized(SUCCEEDED(comResult)); });
    // The frame goes first, so that its forms let go of the texts before they are released.
    const ScopeExit releaseTexts([] { CLanguageManager::DestroyInstance(); });
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    ::InitCommonControlsEx(&controls);
    CWindow::SetExceptionHandler(LogEscapedException);

    CMainFrame frame;
    if (CallGuarded("Run", [&] { frame.Create(showCommand); })) {
        LOG(1, L"Main window creation failed!\n");
        return kCannotStart;
    }
    return CMessageLoop::Instance().Run();
}

// Returns whether this instance goes on to show its window. A monitor that fails doesn't keep it from that.
bool DealWithOtherInstances(std::shared_ptr<IProgramInstance> instance, const SCommandLineOptions& options) {
    try {
        CProgramInstanceMonitor monitor(std::move(instance), EStartedBy::User);
        if (options.appStop || options.hostCleanup) {
            CNativeInstaller().Uninstall();
            monitor.TerminateOtherInstances();
            return false;
        }
        monitor.Run();
    } catch (const std::exception& error) {
        LOG_AS("wWinMain", 1, L"Exception caught: %S", error.what());
    }
    return true;
}

int RunWorkMode(const SCommandLineOptions& options, int showCommand) {
    if (options.debugBoot)
        return RunDebugBoot();
    if (options.chkdskDrive)
        return Verification::RunChkdsk(options.chkdskDrive);
    if (options.translate)
        CLanguageManager::GetInstance().EnableTranslateMode();
    const auto instance = std::make_shared<CGuiProgramInstance>();
    return DealWithOtherInstances(instance, options) ? Run(showCommand) : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* commandLine, int showCommand) {
    if (IsWindows2000()) {
        ::MessageBoxW(nullptr, LoadText(IDS_REQUIRES_XP).c_str(), LoadText(IDS_REQUIRES_XP_CAPTION).c_str(), MB_OK);
        return 0;
    }
    if (IsRunningUnderWow64() && Start64BitProgram())
        return 0;

    const SCommandLineOptions options = ParseCommandLine(::GetCommandLineW());
    if (options.errorCode != ERROR_SUCCESS)
        return kCannotStart;
    if (options.console)
        ::AllocConsole();
    Logger::InstallCrashHandler(options.debugLevel, options.console);
    LOG(1, L"%s", commandLine);
    InitPersistentSettings();
    return RunWorkMode(options, showCommand);
}
