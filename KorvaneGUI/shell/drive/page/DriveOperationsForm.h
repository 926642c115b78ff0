#pragma once

#include <memory>

#include "KorvaneGUI/shell/drive/page/DriveUsageForm.h"
#include "KorvaneGUI/shell/drive/page/OperationStatusCtrl.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"

class CVolumeNavigator;
class IStatus;

// The drive page: the current volume's status beside its use of space.
class CDriveOperationsForm : public CDialog {
public:
    CDriveOperationsForm();

    void SetVolumeNavigator(std::shared_ptr<CVolumeNavigator> navigator);
    // For a status that has to show before the navigator's signal gets here.
    void ShowOperationStatus(wchar_t letter, const std::shared_ptr<IStatus>& status);
    // The page's height in which nothing of it is cut off.
    int GetNeededHeight() const;

    Signal<int> NeededHeightSignal;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    void PaintBackground(HDC target);
    void LayOut();
    void UpdateCaptions() const;
    void ShowProperties();

    std::shared_ptr<CVolumeNavigator> navigator_;
    COperationStatusCtrl statusCtrl_;
    CDriveUsageForm usageForm_;
    bool painting_ = false;
    int neededHeight_ = 0;
    CConnections connections_;
};
