#include <windows.h>
#include <shlobj.h>

#include <clocale>
#include <exception>
#include <memory>

#include "KorvaneCmd/CmdProgramInstance.h"
#include "KorvaneCmd/CommandLine.h"
#include "KorvaneCmd/Modes.h"
#include "KorvaneCmd/Usage.h"
#include "KorvaneLib/Public/Common/GuardedCall.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/instance/ProgramInstanceMonitor.h"
#include "KorvaneLib/Public/Common/system/ScheduledTask.h"
#include "KorvaneLib/Public/Common/system/System.h"
#include "WinKit/Arguments.h"
#include "WinKit/Console.h"
#include "WinKit/ScopeExit.h"

namespace {

constexpr char kLogName[] = "wmain";
constexpr HRESULT kElevationRequired = 740;  // Windows' own code, which is newer than XP

// An item that is missing, or that this user may not delete, is no error.
HRESULT RemoveSchedules() {
    ThrowIfFailed(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    const ScopeExit uninitialize{[] { ::CoUninitialize(); }};
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter)
        static_cast<void>(DeleteScheduledTask(GetScheduledTaskName(letter)));
    return S_OK;
}

bool CheckElevation() {
    if (::IsUserAnAdmin())
        return true;
    LOG_AS(kLogName, 1, L"IsUserAnAdmin() returned %d.", FALSE);
    Print(
        L"Access Denied. Administrator permissions are needed to use the selected options. Use an administrator "
        L"command prompt to complete these tasks.\n\n");
    return false;
}

HRESULT RunBesideOtherInstances(const CommandLineOptions& options) {
    CProgramInstanceMonitor monitor{std::make_shared<CCmdProgramInstance>(),
                                    options.fromTaskSchedule ? EStartedBy::TaskSchedule : EStartedBy::User};
    try {
        monitor.Run();
    } catch (const std::exception& error) {
        LOG_AS(kLogName, 1, L"Exception caught: %S", error.what());
    }
    return RunMode(options);
}

HRESULT Run() {
    const CommandLineOptions options = ParseCommandLine(GetArguments());
    if (FAILED(options.parseResult)) {
        PrintUsage();
        return options.parseResult;
    }
    if (options.removeSchedules)
        return RemoveSchedules();

    Logger::InstallCrashHandler(options.debugLevel, options.consoleEcho);
    if (!CheckElevation())
        return kElevationRequired;
    if (options.shutdownAfter) {
        LOG_AS(kLogName, 1, L"Shutdown after defrag option enabled");
        EnableShutdownPrivilege();
    }
    if (options.fromTaskSchedule)
        Print(L"Running from task schedule\n");
    return RunBesideOtherInstances(options);
}

}  // namespace

int wmain() {
    std::setlocale(LC_ALL, ".ACP");
    HRESULT exitCode = S_OK;
    if (const auto caught = CallGuarded(kLogName, [&] { exitCode = Run(); })) {
        Print(L"ERROR: %s\n", caught->message);
        return caught->result;
    }
    return exitCode;
}
