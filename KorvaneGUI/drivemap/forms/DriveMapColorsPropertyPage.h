#pragma once

#include <array>

#include "KorvaneGUI/drivemap/settings/DriveMapSettings.h"
#include "KorvaneGUI/drivemap/settings/LegendEntries.h"
#include "KorvaneGUI/shell/controls/MultiLineStatic.h"
#include "KorvaneGUI/shell/controls/color/ColorButton.h"
#include "WinKit/ui/PropertySheet.h"

// The "Colors" page of the drive-map settings. A chosen colour goes straight into the settings' colour storage.
class CDriveMapColorsPropertyPage : public CPropertyPage {
public:
    explicit CDriveMapColorsPropertyPage(const CDriveMapSettings& settings);

    // The colour storage as it was when the page was constructed.
    const CDriveMapColorStorage& GetBackup() const { return backup_; }

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnNotify(NMHDR& header) override;

    void Refresh();

    const CDriveMapSettings& settings_;
    const CDriveMapColorStorage backup_;
    // One of each for each of the legend's entries.
    std::array<CColorButton, kLegendEntries.size()> buttons_;
    CMultiLineStatic names_[kLegendEntries.size()];
};
