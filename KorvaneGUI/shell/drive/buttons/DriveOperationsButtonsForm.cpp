#include "KorvaneGUI/shell/drive/buttons/DriveOperationsButtonsForm.h"

#include <utility>

#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

namespace {

struct SDefragAction {
    UINT caption;
    int command;
};

// In the order of EDefragButtonMode.
constexpr SDefragAction kDefragActions[] = {
    {IDS_BUTTON_DEFRAGMENT, 0},
    {IDS_BUTTON_DEFRAGMENT_DRIVE, ID_BUTTON_FULL_DEFRAG},
    {IDS_BUTTON_DEFRAGMENT_HIGHLIGHTED, ID_DEFRAG_HIGHLIGHTED},
    {IDS_BUTTON_DEFRAGMENT_CHECKED, ID_DEFRAG_CHECKED},
};

const SDefragAction& ActionOf(EDefragButtonMode mode) {
    return kDefragActions[static_cast<int>(mode)];
}

}  // namespace

CDriveOperationsButtonsForm::CDriveOperationsButtonsForm() : CDialog(IDD_DRIVE_OPERATIONS_BUTTONS) {}

void CDriveOperationsButtonsForm::OnInitDialog() {
    defragButton_.Attach(Item(ID_BUTTON_DEFRAG));
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { UpdateCaptions(); });
    SetMode(EDefragButtonMode::Nothing);
}

void CDriveOperationsButtonsForm::SetVolumeNavigator(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    if (!navigator_)
        return;
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { OnStarted(); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { OnFinished(); });
    connections_ += navigator_->LongTaskAbortingSignal.Connect([this] { UpdateButtons(); });
    connections_ += navigator_->LongTaskPausedSignal.Connect([this] { OnPaused(); });
    connections_ += navigator_->StatusChangedSignal.Connect([this](auto&&...) { UpdateButtons(); });
    connections_ += navigator_->SelectedVolumesChangedSignal.Connect([this](const auto& volumes) {
        singleSelection_ = volumes.size() <= 1;
        UpdateButtons();
    });
}

void CDriveOperationsButtonsForm::SetMode(EDefragButtonMode mode) {
    mode_ = mode;
    defragButton_.EnableDropDown(mode == EDefragButtonMode::Nothing || mode == EDefragButtonMode::Drive);
    UpdateCaptions();
    UpdateButtons();
}

MessageResult CDriveOperationsButtonsForm::OnMessage(const SMessage& message) {
    if (message.id == WM_DESTROY)
        connections_.Clear();
    const int id = LOWORD(message.wParam);
    if (message.id == WM_COMMAND && (id == ID_BUTTON_ANALYZE || id == ID_BUTTON_STOP || id == ID_BUTTON_QUICK_DEFRAG))
        return Forward(message, Parent());
    return kNotHandled;
}

bool CDriveOperationsButtonsForm::OnCommand(int id, int code) {
    if (code != BN_CLICKED)
        return false;
    if (id == ID_BUTTON_DEFRAG || id == ID_BUTTON_FULL_DEFRAG)
        OnDefragButton();
    else if (id == IDC_PAUSE)
        OnPauseButton();
    return true;
}

void CDriveOperationsButtonsForm::OnDefragButton() const {
    if (const int command = ActionOf(mode_).command)
        Parent().Send(WM_COMMAND, command);
}

void CDriveOperationsButtonsForm::OnPauseButton() {
    if (!navigator_)
        return;
    if (offersResume_)
        navigator_->GetScheduler().Resume();
    else
        navigator_->GetScheduler().Pause();
    UpdateButtons();
}

void CDriveOperationsButtonsForm::OnStarted() {
    UpdateButtons();
    Item(ID_BUTTON_STOP).Focus();
}

void CDriveOperationsButtonsForm::OnFinished() {
    UpdateButtons();
    if (!::GetFocus())
        Item(ID_BUTTON_ANALYZE).Focus();
}

// The button rests until the task reports again, so that it isn't pressed twice while the pause takes effect.
void CDriveOperationsButtonsForm::OnPaused() {
    if (CurrentPhase() != EOperationPhase::Paused)
        return;
    pauseHadFocus_ = Item(IDC_PAUSE).HasFocus();
    ShowPhase(EOperationPhase::Pausing);
}

EOperationPhase CDriveOperationsButtonsForm::CurrentPhase() const {
    if (!navigator_ || !navigator_->IsLongTaskRunning())
        return EOperationPhase::Idle;
    if (navigator_->GetScheduler().IsAborting())
        return EOperationPhase::Stopping;
    return navigator_->GetScheduler().IsPaused() ? EOperationPhase::Paused : EOperationPhase::Running;
}

void CDriveOperationsButtonsForm::ShowPhase(EOperationPhase phase) {
    const SOperationButtonStates enabled = GetOperationButtonStates(phase, mode_, singleSelection_);
    Item(ID_BUTTON_ANALYZE).Enable(enabled.analyze);
    Item(ID_BUTTON_DEFRAG).Enable(enabled.defragment);
    Item(IDC_PAUSE).Enable(enabled.pause);
    Item(ID_BUTTON_STOP).Enable(enabled.stop);
    if (enabled.pause && std::exchange(pauseHadFocus_, false) && !::GetFocus())
        Item(IDC_PAUSE).Focus();

    const bool paused = phase == EOperationPhase::Pausing || phase == EOperationPhase::Paused;
    if (phase != EOperationPhase::Stopping && std::exchange(offersResume_, paused) != paused)
        UpdateCaptions();
}

void CDriveOperationsButtonsForm::UpdateCaptions() {
    Item(ID_BUTTON_ANALYZE).SetText(LoadText(IDS_BUTTON_ANALYZE));
    Item(ID_BUTTON_DEFRAG).SetText(LoadText(ActionOf(mode_).caption));
    Item(IDC_PAUSE).SetText(LoadText(offersResume_ ? IDS_BUTTON_RESUME : IDS_BUTTON_PAUSE));
    Item(ID_BUTTON_STOP).SetText(LoadText(IDS_BUTTON_STOP));
}
