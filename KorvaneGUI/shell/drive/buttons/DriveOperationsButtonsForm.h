#pragma once

#include <memory>

#include "KorvaneGUI/shell/controls/splitbutton/SplitButton.h"
#include "KorvaneGUI/shell/drive/buttons/OperationButtonStates.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"

class CVolumeNavigator;

// Analyze, Defragment, Pause and Stop. It pauses and resumes by itself and sends the rest to its parent as commands.
class CDriveOperationsButtonsForm : public CDialog {
public:
    CDriveOperationsButtonsForm();

    void SetVolumeNavigator(std::shared_ptr<CVolumeNavigator> navigator);
    void SetMode(EDefragButtonMode mode);

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;
    void OnDefragButton() const;
    void OnPauseButton();
    void OnStarted();
    void OnFinished();
    void OnPaused();

    EOperationPhase CurrentPhase() const;
    void UpdateButtons() { ShowPhase(CurrentPhase()); }
    void ShowPhase(EOperationPhase phase);
    void UpdateCaptions();

    std::shared_ptr<CVolumeNavigator> navigator_;
    CSplitButton defragButton_;
    EDefragButtonMode mode_ = EDefragButtonMode::Nothing;
    bool singleSelection_ = true;
    bool offersResume_ = false;
    bool pauseHadFocus_ = false;  // when it was disabled for the pause to take effect
    CConnections connections_;
};
