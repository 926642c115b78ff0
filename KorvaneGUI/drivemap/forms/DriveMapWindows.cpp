#include "KorvaneGUI/drivemap/forms/DriveMapWindows.h"

#include "KorvaneGUI/drivemap/forms/DriveMapSettingsPropertySheet.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"

namespace {

CDriveMapSettings& CurrentSettings() {
    return *SettingsValues::GetDriveMapSettings(SettingsKeys::kDriveMapSettings);
}

}  // namespace

void CDriveMapWindows::Initialize(HWND frame, std::shared_ptr<CVolumeNavigator> navigator) {
    frame_ = frame;
    driveMapForm_.Initialize(navigator);
    legendTab_.SetVolumeNavigator(navigator);
    connections_ += legendTab_.LegendChangedSignal.Connect([this](EBlockState) { driveMapForm_.Redraw(); });
    ApplyDriveMapSettings();
}

bool CDriveMapWindows::OnCommand(int id) {
    switch (id) {
    case ID_DRIVE_MAP_SETTINGS:
        OnDriveMapSettings();
        return true;
    case ID_DRIVE_MAP_LEGEND:
        OnDriveMapLegend();
        return true;
    default:
        return false;
    }
}

void CDriveMapWindows::ApplyDriveMapSettings() {
    const auto colors = SelectDriveMapColors(CurrentSettings());
    driveMapForm_.SetColorStorage(colors);
    driveMapForm_.SetLook(CurrentSettings().Resolve());
    driveMapForm_.Rebuild();
    legendTab_.SetColorStorage(colors);
    if (driveMapLegendDlg_)
        driveMapLegendDlg_->Invalidate();
    RowHeightSignal(driveMapForm_.GetMinimumRowHeight());
}

void CDriveMapWindows::OnDriveMapSettings() {
    CDriveMapSettings workingCopy = CurrentSettings();
    CDriveMapSettingsPropertySheet sheet{workingCopy};
    if (sheet.DoModal(frame_) == IDOK)
        CurrentSettings() = workingCopy;
    else
        *workingCopy.colorStorage = sheet.GetBackup();
    // After Cancel too: whatever was painted behind the sheet has the colours that were being tried.
    ApplyDriveMapSettings();
}

void CDriveMapWindows::OnDriveMapLegend() {
    if (!driveMapLegendDlg_)
        driveMapLegendDlg_.emplace(SettingsValues::GetColorStorage(SettingsKeys::kDriveMapColorsStorage));
    if (!driveMapLegendDlg_->Exists())
        driveMapLegendDlg_->Create(frame_);
    driveMapLegendDlg_->Show();
    ::SetActiveWindow(*driveMapLegendDlg_);
}
