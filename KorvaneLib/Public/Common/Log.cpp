#include "KorvaneLib/Public/Common/Log.h"

#include "KorvaneLib/Public/Common/log/CrashHandler.h"
#include "KorvaneLib/Public/Common/log/HostLogger.h"
#include "KorvaneLib/Public/Common/log/LogLine.h"

namespace Logger {
namespace {

constexpr int kTraceLevel = 1;

LoggerSettings settings;

}  // namespace

void InstallCrashHandler(int level, bool console) {
    settings = {.configured = true, .level = level, .console = console};
    CatchCrashes();
}

const LoggerSettings& GetSettings() {
    return settings;
}

int GetLevel() {
    return settings.level;
}

bool IsEnabled(int level) {
    return settings.level > 0 && (level <= settings.level || settings.console);
}

void Log(const LogLocation& location, std::wstring_view message) {
    const CLastErrorKeeper lastErrorKeeper;
    HostLogger::GetInstance().WriteLine(location, message);
}

LogScope::LogScope(const char* function, int line) : location_{function, line, kTraceLevel} {
    Trace(L"Entering");
}

LogScope::~LogScope() {
    Trace(L"Leaving");
}

void LogScope::Trace(const wchar_t* event) const {
    if (!IsEnabled(kTraceLevel))
        return;
    const CLastErrorKeeper lastErrorKeeper;
    Log(location_, Format(L"%s %S\n", event, FunctionName(location_.function)));
}

}  // namespace Logger
