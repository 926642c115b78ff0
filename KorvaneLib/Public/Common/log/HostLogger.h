#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/Event.h"
#include "WinKit/Handle.h"

namespace Logger {

// Stands in place of a function's name in the logger's own lines.
constexpr char kOwnSource[] = "KorvaneLib/Public/Common/log/HostLogger.cpp";

struct LoggerSettings {
    bool configured = false;
    int level = 1;
    bool console = false;
};

const LoggerSettings& GetSettings();

// Waits for a starting writer to say that it runs; one that stays silent throws the HRESULT of ERROR_TIMEOUT.
void AwaitStart(const CEvent& started, DWORD milliseconds);

// The process's one log. Lines are formatted by whoever logs them, and written to the file by a thread of its own.
class HostLogger {
public:
    // Starts the logger at the first call; it is stopped when the process exits.
    static HostLogger& GetInstance();

    bool HasFile() const { return hasFile_; }
    void WriteLine(const LogLocation& location, std::wstring_view message);

    // Writes what is still queued and closes the file. The console echo goes on.
    void Stop();

private:
    explicit HostLogger(const LoggerSettings& settings);

    void Start();
    void WriterThread();
    void WriteQueuedLines();

    const LoggerSettings settings_;
    FileHandle file_;
    std::atomic<bool> hasFile_ = false;
    CCriticalSection queueLock_;
    std::string queue_;
    CEvent lineQueued_{EReset::Auto};
    CEvent started_{EReset::Manual};
    CEvent stop_{EReset::Manual};
    KernelHandle writer_;
};

}  // namespace Logger
