#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "KrNative/system/File.h"
#include "KrNative/system/Text.h"
#include "KrNative/system/Threading.h"

// Level 1 is for errors and milestones, level 3 for details. LOG reports as the function that it stands in.
#define LOG(level, ...) LOG_AS(::Native::OperationName(__PRETTY_FUNCTION__), level, __VA_ARGS__)
#define LOG_AS(operation, level, ...) ::Native::CLogger::Instance().Log(operation, __LINE__, level, __VA_ARGS__)

namespace Native {

// "bool Native::CVolume::Initialize(int)" gives "CVolume::Initialize".
consteval std::string_view OperationName(std::string_view signature) {
    const std::string_view head = signature.substr(0, signature.find('('));
    const std::string_view qualified = head.substr(head.rfind(' ') + 1);
    return qualified.substr(qualified.find("::") + 2);
}

// Callers format their lines and a thread of its own writes them, so that no caller waits for the disk.
class CLogger {
public:
    // The first call comes before there is a second thread.
    static CLogger& Instance();

    // Lines that were logged earlier head the file. A second call changes only the threshold.
    void Start(const std::wstring& folder, int threshold);
    // Returns when every line has been written.
    void Stop();

    template <typename... Arguments>
    void Log(std::string_view operation, int line, int level, const char* format, const Arguments&... arguments) {
        if (level <= threshold_)
            Queue(operation, line, level, Format(kMaxLineLength, format, arguments...));
    }

private:
    static constexpr size_t kMaxLineLength = 4095;

    CLogger();
    void Queue(std::string_view operation, int line, int level, const std::string& message);
    static void WriteUntilStopped(CLogger& logger);
    bool WriteQueue();

    CThread writer_;
    CFile file_;
    CEvent lineQueued_;
    CDataSynchronizationLock lock_{CDataSynchronizationLock::EErrors::Ignored};
    bool stop_ = false;
    std::vector<std::string> queue_;
    std::atomic<int> threshold_ = 3;
};

}  // namespace Native
