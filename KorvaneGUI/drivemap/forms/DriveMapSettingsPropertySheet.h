#pragma once

#include "KorvaneGUI/drivemap/forms/DriveMapColorsPropertyPage.h"
#include "KorvaneGUI/drivemap/forms/DriveMapSettingsDialog.h"
#include "WinKit/ui/PropertySheet.h"

// Edits a working copy of the drive-map settings. Their colour storage is the live one, and is edited in place.
class CDriveMapSettingsPropertySheet : public CPropertySheet {
public:
    explicit CDriveMapSettingsPropertySheet(CDriveMapSettings& workingCopy);

    // What to put back into the colour storage when the sheet is cancelled.
    const CDriveMapColorStorage& GetBackup() const { return colorsPage_.GetBackup(); }

private:
    MessageResult OnMessage(const SMessage& message) override;

    CDriveMapSettingsDialog viewPage_;
    CDriveMapColorsPropertyPage colorsPage_;
};
