#pragma once

#include <array>
#include <memory>
#include <optional>

#include "KorvaneGUI/drivemap/settings/LegendEntries.h"
#include "KorvaneGUI/shell/controls/LegendButton.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"

class CVolumeNavigator;

// The "Drive map" page of the main window: a button for each colour, which highlights the blocks of that colour.
// Other commands, "Edit Settings..." among them, go on to the parent.
class CDriveMapLegendTabForm : public CDialog {
public:
    CDriveMapLegendTabForm();

    void SetVolumeNavigator(std::shared_ptr<CVolumeNavigator> navigator);
    void SetColorStorage(std::shared_ptr<const CDriveMapColorStorage> colors);
    void UpdateColors();
    // The page's height in which its group is not cut off.
    int GetNeededHeight() const;

    // The state whose blocks are now highlighted, or None.
    Signal<EBlockState> LegendChangedSignal;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;

    void OnLanguageChanged() const;
    void FitGroup();
    const CLegendButton* FindButton(int id) const;
    void ApplyLegendSelection(const CLegendButton* clicked);

    // One for each of the legend's entries.
    std::array<CLegendButton, kLegendEntries.size()> buttons_;
    std::optional<CRect> designedGroup_;
    std::shared_ptr<const CDriveMapColorStorage> colors_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    CConnections connections_;
};
