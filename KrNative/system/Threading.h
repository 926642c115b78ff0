#pragma once

#include "KrNative/system/Handle.h"

namespace Native {

class CEvent : public CHandle {
public:
    NTSTATUS Create(EEventType type) { return ::NtCreateEvent(Put(), EVENT_ALL_ACCESS, nullptr, type, FALSE); }
    void Set() const { ::NtSetEvent(Get(), nullptr); }
};

class CThread : public CHandle {
public:
    // Runs Routine(argument), which must stay alive until the thread has ended.
    template <auto Routine, typename Argument>
    NTSTATUS Start(Argument& argument) {
        CLIENT_ID id;
        return ::RtlCreateUserThread(CurrentProcess(), nullptr, FALSE, 0, 0, 0, Run<Routine, Argument>, &argument,
                                     Put(), &id);
    }

private:
    // A native thread has nothing to return to.
    template <auto Routine, typename Argument>
    static void NTAPI Run(void* argument) {
        Routine(*static_cast<Argument*>(argument));
        ::RtlExitUserThread(kStatusSuccess);
    }
};

class CDataSynchronizationLock {
public:
    enum class EErrors { Logged, Ignored };

    explicit CDataSynchronizationLock(EErrors errors = EErrors::Logged);

    void Lock() const;
    void Unlock() const;

private:
    bool reportErrors_;
    CHandle mutant_;
};

class [[nodiscard]] CLockGuard {
public:
    explicit CLockGuard(const CDataSynchronizationLock& lock) : lock_(lock) { lock_.Lock(); }
    CLockGuard(const CLockGuard&) = delete;
    ~CLockGuard() { lock_.Unlock(); }

private:
    const CDataSynchronizationLock& lock_;
};

}  // namespace Native
