#include "KrNative/system/Logger.h"

namespace Native {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kMaxTimeLength = 127;
constexpr SOpenMode kCreateForAppending{GENERIC_WRITE | FILE_APPEND_DATA | SYNCHRONIZE, kShareReadWrite, FILE_CREATE,
                                        FILE_SYNCHRONOUS_IO_NONALERT};

// The format takes the fields from the year down to the millisecond, or only the first of them.
std::string FormatSystemTime(const char* format) {
    LARGE_INTEGER time{};
    ::NtQuerySystemTime(&time);
    STimeFields now{};
    ::RtlTimeToTimeFields(&time, &now);
    return Format(kMaxTimeLength, format, now.year, now.month, now.day, now.hour, now.minute, now.second,
                  now.millisecond);
}

std::wstring LogFileName() {
    return Widen(FormatSystemTime("Korvane_native_%4d_%02d_%02d__%02d_%02d_%02d.txt"));
}

}  // namespace

CLogger::CLogger() {
    lineQueued_.Create(EEventType::Synchronization);
}

CLogger& CLogger::Instance() {
    static CLogger& logger = *new CLogger;
    return logger;
}

void CLogger::Start(const std::wstring& folder, int threshold) {
    threshold_ = threshold;
    if (writer_ || !lineQueued_)
        return;
    if (threshold > 0)
        file_.Open(folder + LogFileName(), kCreateForAppending);
    writer_.Start<WriteUntilStopped>(*this);
}

void CLogger::Stop() {
    {
        const CLockGuard guard(lock_);
        stop_ = true;
    }
    lineQueued_.Set();
    if (writer_)
        writer_.Wait();
}

void CLogger::Queue(std::string_view operation, int line, int level, const std::string& message) {
    std::string text =
        Format(kMaxLineLength - kLineEnd.size(), "%s %s#%d L%d %s",
               FormatSystemTime("[%4d-%02d-%02d] [%02d:%02d:%02d.%03d]"), std::string(operation), line, level, message);
    text += kLineEnd;
    const CLockGuard guard(lock_);
    queue_.push_back(std::move(text));
    lineQueued_.Set();
}

void CLogger::WriteUntilStopped(CLogger& logger) {
    do {
        logger.lineQueued_.Wait();
    } while (logger.WriteQueue());
}

// Returns whether more lines may come.
bool CLogger::WriteQueue() {
    lock_.Lock();
    const std::vector<std::string> lines = std::exchange(queue_, {});
    const bool stop = stop_;
    lock_.Unlock();

    if (file_.Get()) {
        for (const std::string& line : lines)
            file_.Write(line);
    }
    return !stop;
}

}  // namespace Native
