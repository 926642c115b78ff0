#include "KorvaneLib/Public/Common/log/HostLogger.h"

#include <cstdlib>
#include <iterator>
#include <utility>

#include "KorvaneLib/Public/Common/log/LogFile.h"
#include "KorvaneLib/Public/Common/log/LogLine.h"
#include "KorvaneLib/Public/Common/log/StartupFacts.h"
#include "WinKit/Thread.h"

namespace Logger {
namespace {

constexpr DWORD kStartMilliseconds = 20'000;
constexpr DWORD kStopMilliseconds = 20'000;

void Echo(int level, std::wstring_view message) {
    constexpr WORD kColors[] = {FOREGROUND_RED, FOREGROUND_RED | FOREGROUND_GREEN, FOREGROUND_GREEN,
                                FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE};
    const HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (level >= 1 && level <= std::ssize(kColors))
        ::SetConsoleTextAttribute(console, kColors[level - 1] | FOREGROUND_INTENSITY);
    const std::wstring line = std::wstring{message} + L'\n';
    DWORD written = 0;
    ::WriteConsoleW(console, line.data(), line.size(), &written, nullptr);
}

}  // namespace

void AwaitStart(const CEvent& started, DWORD milliseconds) {
    ThrowIf(!started.Wait(milliseconds), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
}

HostLogger& HostLogger::GetInstance() {
    // Never destroyed: other threads and static objects may still log while the process exits. A start that fails
    // throws out of the log call, and the next one tries again.
    static HostLogger& instance = *[] {
        auto* logger = new HostLogger(GetSettings());
        try {
            logger->Start();
        } catch (...) {
            // A writer that never said it runs may still run later and finds its logger stopped; it must find one.
            if (!logger->writer_)
                delete logger;
            throw;
        }
        std::atexit([] { GetInstance().Stop(); });
        return logger;
    }();
    return instance;
}

HostLogger::HostLogger(const LoggerSettings& settings) : settings_(settings) {}

void HostLogger::Start() {
    if (settings_.level <= 0)
        return;
    file_ = CreateLogFile();
    if (!file_)
        return;
    writer_ = StartThread([this] { WriterThread(); });
    try {
        AwaitStart(started_, kStartMilliseconds);
    } catch (...) {
        stop_.Set();
        file_.Reset();
        throw;
    }
    hasFile_ = true;
    LogApplicationInfo(*this);
    LogSystemInfo(*this);
}

void HostLogger::WriteLine(const LogLocation& location, std::wstring_view message) {
    if (settings_.console && settings_.level > 0)
        Echo(location.level, message);
    if (location.level > settings_.level || !hasFile_)
        return;

    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const std::string line = FormatLine(now, ::GetCurrentThreadId(), location, message);
    const std::lock_guard lock{queueLock_};
    if (queue_.empty())
        lineQueued_.Set();
    queue_ += line;
}

void HostLogger::Stop() {
    if (!hasFile_)
        return;
    stop_.Set();
    if (::WaitForSingleObject(writer_.Get(), kStopMilliseconds) == WAIT_TIMEOUT)
        WriteLine({kOwnSource, __LINE__, 0}, L"Finishing worker thread time out.");
    WriteLine({kOwnSource, __LINE__, 0}, L"Logger stopped.");
    hasFile_ = false;
    WriteQueuedLines();
    file_.Reset();
}

void HostLogger::WriterThread() {
    started_.Set();
    const HANDLE events[] = {stop_.Get(), lineQueued_.Get()};
    while (::WaitForMultipleObjects(std::size(events), events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        WriteQueuedLines();
}

void HostLogger::WriteQueuedLines() {
    std::unique_lock lock{queueLock_};
    const std::string lines = std::exchange(queue_, {});
    lock.unlock();
    WriteAndFlush(file_, lines);
}

}  // namespace Logger
