#pragma once

#include <memory>
#include <optional>

#include "KorvaneGUI/drivemap/forms/DriveMapForm.h"
#include "KorvaneGUI/drivemap/forms/DriveMapLegendDlg.h"
#include "KorvaneGUI/drivemap/forms/DriveMapLegendTabForm.h"

// The drive map's share of the main window: the map, its two legends, and the commands that belong to them.
class CDriveMapWindows {
public:
    // The main window creates these two where it wants them, before Initialize.
    CDriveMapForm& MapForm() { return driveMapForm_; }
    CDriveMapLegendTabForm& LegendTab() { return legendTab_; }
    const CDriveMapLegendTabForm& LegendTab() const { return legendTab_; }
    bool IsLegendTab(HWND page) const { return page == legendTab_; }

    void Initialize(HWND frame, std::shared_ptr<CVolumeNavigator> navigator);

    // Returns whether the command is one of the drive map's.
    bool OnCommand(int id);

    // Gives all windows the look and the colours that the settings now hold.
    void ApplyDriveMapSettings();

    // The height of one row of blocks, whenever the settings have been applied.
    Signal<int> RowHeightSignal;

private:
    void OnDriveMapSettings();
    void OnDriveMapLegend();

    HWND frame_ = nullptr;
    CDriveMapForm driveMapForm_;
    CDriveMapLegendTabForm legendTab_;
    std::optional<CDriveMapLegendDlg> driveMapLegendDlg_;
    CConnections connections_;
};
