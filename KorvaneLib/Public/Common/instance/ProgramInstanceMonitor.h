#pragma once

#include <memory>

#include "KorvaneLib/Public/Common/instance/ProgramInstance.h"

// What the monitor sees of the other programs, and can do to them.
class IProgramInstanceMonitorHelper {
public:
    virtual void TerminateCmdInstance() = 0;
    virtual void TerminateGuiInstance() = 0;
    virtual bool IsGuiPresent() = 0;
    virtual bool IsCmdPresent() = 0;
    virtual bool IsTaskScheduleJobPresent() = 0;
    virtual KernelHandle GetTaskScheduleMutex(EGlobalAccess access) = 0;
    virtual ~IProgramInstanceMonitorHelper() = default;
};

enum class EStartedBy { User, TaskSchedule };

// Decides at start-up whether this program may run beside the others: only one of them defragments at a time.
class CProgramInstanceMonitor {
public:
    // Without a helper it looks at the programs that really run.
    CProgramInstanceMonitor(std::shared_ptr<IProgramInstance> instance, EStartedBy startedBy,
                            std::shared_ptr<IProgramInstanceMonitorHelper> helper = nullptr);

    // Closes this program when it may not run. A scheduled run returns when its turn has come, and keeps the turn until
    // its process ends. An impossible state is thrown as a standard exception.
    void Run();

    // Asks every program to end, the caller included.
    void TerminateOtherInstances();

private:
    struct SOthers {
        bool gui;
        bool cmd;
        bool scheduledJob;
    };

    void ValidateState(const SOthers& others) const;
    bool MakeWay(const SOthers& others);
    void WaitForTurn();

    bool wantsTaskSchedule_;
    std::shared_ptr<IProgramInstance> instance_;
    std::shared_ptr<IProgramInstanceMonitorHelper> helper_;
    KernelHandle taskScheduleMutex_;
};
