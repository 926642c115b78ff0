#include "KorvaneLib/Public/Common/instance/ProgramInstanceMonitor.h"

#include <stdexcept>
#include <utility>

#include "KorvaneLib/Public/Common/Exceptions.h"
#include "KorvaneLib/Public/Common/Log.h"

namespace {

class CProgramInstanceMonitorHelper final : public IProgramInstanceMonitorHelper {
public:
    void TerminateCmdInstance() override {
        const KernelHandle event = CreateCmdTerminateEvent();
        ::SetEvent(event.Get());
        PauseIfCmdPresent();
    }
    void TerminateGuiInstance() override { ::SetEvent(CreateGuiTerminateEvent().Get()); }
    bool IsGuiPresent() override { return static_cast<bool>(CreateGuiPresentEvent(EGlobalAccess::Open)); }
    bool IsCmdPresent() override { return static_cast<bool>(CreateCmdPresentEvent(EGlobalAccess::Open)); }
    bool IsTaskScheduleJobPresent() override { return static_cast<bool>(GetTaskScheduleMutex(EGlobalAccess::Open)); }
    KernelHandle GetTaskScheduleMutex(EGlobalAccess access) override {
        return CreateTaskScheduleMutex(access, "CProgramInstanceMonitorHelper::GetTaskScheduleMutex");
    }

private:
    void PauseIfCmdPresent() {
        constexpr DWORD kMillisecondsToGo = 500;
        if (IsCmdPresent())
            ::Sleep(kMillisecondsToGo);
    }
};

}  // namespace

CProgramInstanceMonitor::CProgramInstanceMonitor(std::shared_ptr<IProgramInstance> instance, EStartedBy startedBy,
                                                 std::shared_ptr<IProgramInstanceMonitorHelper> helper)
    : wantsTaskSchedule_(startedBy == EStartedBy::TaskSchedule),
      instance_(std::move(instance)),
      helper_(helper ? std::move(helper) : std::make_shared<CProgramInstanceMonitorHelper>()) {
    if (!instance_)
        throw std::invalid_argument("NULL pointer passed to constructor");
}

void CProgramInstanceMonitor::Run() {
    // Looked at first, since afterwards this program would find itself.
    const SOthers others{helper_->IsGuiPresent(), helper_->IsCmdPresent(), helper_->IsTaskScheduleJobPresent()};
    ValidateState(others);
    instance_->InvokeEventCallback();

    if (!MakeWay(others)) {
        LOG(1, L"Korvane is already running.");
        instance_->ShowOtherInstancesWarning();
        instance_->Close();
    } else if (wantsTaskSchedule_) {
        WaitForTurn();
    }
}

void CProgramInstanceMonitor::TerminateOtherInstances() {
    helper_->TerminateCmdInstance();
    helper_->TerminateGuiInstance();
}

void CProgramInstanceMonitor::ValidateState(const SOthers& others) const {
    if ((others.scheduledJob && !others.cmd) || (wantsTaskSchedule_ && !instance_->IsCommandLineInstance())) {
        throw Exceptions::Exception(
            Format(L"Invalid parameters. (GuiPresent: %d, CmdPresent: %d, TSJobPresent: %d, CurrentWantsTS: %d",
                   others.gui, others.cmd, others.scheduledJob, wantsTaskSchedule_));
    }
}

// Returns whether this program may run, having closed the others where the user wants that.
bool CProgramInstanceMonitor::MakeWay(const SOthers& others) {
    if (others.gui)
        return false;
    if (!others.cmd)
        return true;
    if (instance_->IsCommandLineInstance())
        return wantsTaskSchedule_ && others.scheduledJob;
    if (!instance_->AskToCloseOtherInstances())
        return false;
    helper_->TerminateCmdInstance();
    return true;
}

// The mutex is never released: the next run gets it, abandoned, when this one has ended.
void CProgramInstanceMonitor::WaitForTurn() {
    taskScheduleMutex_ = helper_->GetTaskScheduleMutex(EGlobalAccess::Create);
    ::WaitForSingleObject(taskScheduleMutex_.Get(), INFINITE);
}
