#include "KorvaneGUI/shell/frame/SolidStateGuard.h"

#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeUtils.h"

namespace {

bool StartsDefragmentation(const IStatus& status) {
    using enum EOperationType;
    const EOperationType type = status.GetOperationType();
    return status.GetState() == EOperationState::Started &&
           (type == FileList || type == Defrag || type == FreeSpaceDefrag);
}

}  // namespace

CSolidStateGuard::CSolidStateGuard(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator, CBoxQueue& boxes)
    : frame_(frame), navigator_(std::move(navigator)), boxes_(boxes) {
    navigatorConnection_ =
        navigator_->CurrentVolumeChangedSignal.Connect([this](wchar_t, const auto& volume, wchar_t) { Watch(volume); });
    Watch(navigator_->GetCurrentVolume());
}

void CSolidStateGuard::Watch(const std::shared_ptr<CVolume>& volume) {
    volumeConnection_.disconnect();
    answer_ = EAnswer::NotAsked;
    if (volume) {
        volumeConnection_ = volume->StatusChangedSignal.Connect(
            [this, letter = volume->GetLetter()](const StatusPtr& status) { OnWorkerStatus(letter, *status); });
    }
}

void CSolidStateGuard::OnWorkerStatus(wchar_t letter, const IStatus& status) {
    CVolumeOperationScheduler& scheduler = navigator_->GetScheduler();
    if (!StartsDefragmentation(status) || answer_ != EAnswer::NotAsked || scheduler.IsAborting() ||
        !VolumeUtils::IsDriveSSD(letter))
        return;
    answer_ = EAnswer::Awaited;
    scheduler.Pause();
    navigator_->GetDispatcher()([this] { boxes_.Later([this] { Ask(); }); });
}

void CSolidStateGuard::Ask() {
    if (AskYesOrNo(frame_, IDS_SOLID_STATE_WARNING, IDS_SOLID_STATE_WARNING_CAPTION)) {
        answer_ = EAnswer::Yes;
        navigator_->GetScheduler().Resume();
    } else {
        navigator_->GetScheduler().Abort();
        answer_ = EAnswer::NotAsked;
    }
}
