#pragma once

#include <string>
#include <string_view>

#include "WinKit/Error.h"
#include "WinKit/Format.h"

namespace Logger {

struct LogLocation {
    const char* function;  // "Class::Method", or a compiler's whole signature, which is cut down to that
    int line;
    int level;  // 0 reaches every open log, 1 is for errors and traces, 2 to 4 are ever finer detail
};

// Sets the level (0 turns logging off) and the console echo, and makes a crash leave its trace. A program calls it
// once, before it logs anything.
void InstallCrashHandler(int level, bool console);

int GetLevel();

// Whether a message of this level would reach the file or the console.
bool IsEnabled(int level);

void Log(const LogLocation& location, std::wstring_view message);

// Traces the entry to a function and the exit from it.
class LogScope {
public:
    LogScope(const char* function, int line);
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;
    ~LogScope();

private:
    void Trace(const wchar_t* event) const;

    LogLocation location_;
};

}  // namespace Logger

// The arguments are evaluated only when the message goes somewhere, and the thread's last error stays as it was.
#define LOG_AS(function, level, ...)                                       \
    do {                                                                   \
        if (Logger::IsEnabled(level)) {                                    \
            const CLastErrorKeeper lastErrorKeeper;                        \
            Logger::Log({function, __LINE__, level}, Format(__VA_ARGS__)); \
        }                                                                  \
    } while (false)

// The name a line is logged under is the function's own, unless a scope around it declares a kLogFunction of its own:
// helpers that carry out a step of a larger function then log under the name that the log's readers know.
inline constexpr const char* kLogFunction = nullptr;

#define LOG_FUNCTION_NAME (kLogFunction ? kLogFunction : __PRETTY_FUNCTION__)
#define LOG(level, ...) LOG_AS(LOG_FUNCTION_NAME, level, __VA_ARGS__)
#define LOG_SCOPE_AS(function) const Logger::LogScope logScope(function, __LINE__)
#define LOG_SCOPE() LOG_SCOPE_AS(__PRETTY_FUNCTION__)
