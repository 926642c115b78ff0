#include "KrNative/run/NativeMain.h"

#include "KrNative/config/ConfigElementManager.h"
#include "KrNative/run/BootRun.h"
#include "KrNative/run/SystemSettings.h"
#include "KrNative/system/Logger.h"
#include "KrNative/system/Screen.h"

namespace Native {
namespace {

constexpr char kRule[] = "-------------------\n";

std::wstring ConfigurationPath(std::wstring_view commandLine) {
    const size_t blank = commandLine.find(L' ');
    return std::wstring(blank == commandLine.npos ? commandLine : commandLine.substr(blank + 1));
}

void Defragment(const SConfiguration& configuration) {
    CBootRun run(configuration.settings);
    for (const SProcessingItem& item : configuration.files)
        run.AddFile(item);
    if (configuration.files.empty())
        return;
    ScreenPrint("Starting Defragmentation\n");
    ScreenPrint(kRule);
    run.Run();
}

}  // namespace

int NativeMain(std::wstring_view commandLine) {
    CLogger& logger = CLogger::Instance();
    const std::wstring path = ConfigurationPath(commandLine);
    if (!NT_SUCCESS(CFile().Open(path, kOpenForReading)))
        return 0;

    ScreenPrint("Halvenor Korvane\n");
    ScreenPrint(kRule);
    const auto configuration = LoadConfiguration(path);
    if (!configuration) {
        ScreenPrint("Failed to read configuration file. Quiting....");
        return 1;
    }

    Defragment(*configuration);
    if (const SRunSettings& settings = configuration->settings; settings.runOnce) {
        ::NtDeleteFile(CObjectName(path).Get());
        RestoreSystemSettings(settings.crashDumpBackup, settings.logEventBackup);
    }
    logger.Stop();
    ScreenPrint(kRule);
    ScreenPrint("Complete\n");
    return 0;
}

}  // namespace Native
