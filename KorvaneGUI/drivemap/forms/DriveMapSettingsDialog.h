#pragma once

#include "KorvaneGUI/drivemap/settings/DriveMapSettings.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/PropertySheet.h"
#include "WinKit/ui/controls/ComboBox.h"

// The "View" page of the drive-map settings. Choosing a view also switches the settings' colour storage.
class CDriveMapSettingsDialog : public CPropertyPage {
public:
    explicit CDriveMapSettingsDialog(CDriveMapSettings& settings);

private:
    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;

    void OnLanguageChanged() const;
    void ChooseView(EDriveMapSettingsMode view);
    void ShowValues() const;
    bool ReadCustomValue(int id);
    CComboBoxRef Box(int id) const { return CComboBoxRef{Item(id)}; }

    CDriveMapSettings& settings_;
    CConnections connections_;
};
