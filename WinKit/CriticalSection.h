#pragma once

#include <windows.h>

#include <mutex>

// A recursive lock, spelled so that std::lock_guard and std::unique_lock hold it.
class CCriticalSection {
public:
    CCriticalSection() { ::InitializeCriticalSection(&section_); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    ~CCriticalSection() { ::DeleteCriticalSection(&section_); }

    void lock() { ::EnterCriticalSection(&section_); }
    bool try_lock() { return ::TryEnterCriticalSection(&section_); }
    void unlock() { ::LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};
