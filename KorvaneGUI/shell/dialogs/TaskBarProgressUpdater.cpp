#include "KorvaneGUI/shell/dialogs/TaskBarProgressUpdater.h"

#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/status/Status.h"

namespace {

constexpr int kWholeBar = 100;

TBPFLAG BarStateOf(EOperationState state) {
    if (state == EOperationState::Paused)
        return TBPF_PAUSED;
    return state == EOperationState::Started || state == EOperationState::Resumed ? TBPF_NORMAL : TBPF_NOPROGRESS;
}

}  // namespace

void CTaskBarProgressUpdater::Initialize(HWND window, const std::shared_ptr<CVolumeNavigator>& navigator) {
    window_ = window;
    if (FAILED(taskbarList_.Create(__uuidof(TaskbarList), __uuidof(ITaskbarList3))) || !taskbarList_)
        return;
    taskbarList_->HrInit();
    taskbarList_->SetProgressState(window_, TBPF_NORMAL);
    taskbarList_->SetProgressValue(window_, kWholeBar / 2, kWholeBar);
    connections_ +=
        navigator->StatusChangedSignal.Connect([this](wchar_t, const StatusPtr& status) { OnStatusChanged(*status); });
}

void CTaskBarProgressUpdater::OnStatusChanged(const IStatus& status) const {
    if (status.GetState() == EOperationState::Running)
        taskbarList_->SetProgressValue(window_, static_cast<int>(status.GetProgress() * kWholeBar), kWholeBar);
    else
        taskbarList_->SetProgressState(window_, BarStateOf(status.GetState()));
}
