#include "KorvaneGUI/shell/dialogs/TaskBarProgressUpdater.h"

#include <utility>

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

CComPtr<ITaskbarList3> CreateTaskbarList() {
    CComPtr<ITaskbarList3> taskbarList;
    if (FAILED(taskbarList.Create(__uuidof(TaskbarList), __uuidof(ITaskbarList3))) || FAILED(taskbarList->HrInit()))
        taskbarList.Reset();
    return taskbarList;
}

void CTaskBarProgressUpdater::Initialize(HWND window, const std::shared_ptr<CVolumeNavigator>& navigator,
                                         CComPtr<ITaskbarList3> taskbarList) {
    window_ = window;
    taskbarList_ = std::move(taskbarList);
    if (!taskbarList_ || !navigator)
        return;
    connections_ +=
        navigator->StatusChangedSignal.Connect([this](wchar_t, const StatusPtr& status) { OnStatusChanged(*status); });
}

void CTaskBarProgressUpdater::OnStatusChanged(const IStatus& status) const {
    if (status.GetState() == EOperationState::Running)
        taskbarList_->SetProgressValue(window_, static_cast<int>(status.GetProgress() * kWholeBar), kWholeBar);
    else
        taskbarList_->SetProgressState(window_, BarStateOf(status.GetState()));
}
