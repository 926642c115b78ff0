#include "KorvaneGUI/drivemap/forms/DriveMapColorsPropertyPage.h"

#include "KorvaneGUI/res/drivemap/DriveMapIds.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

CDriveMapColorsPropertyPage::CDriveMapColorsPropertyPage(const CDriveMapSettings& settings)
    : CPropertyPage(IDD_MAP_COLORS_PAGE), settings_(settings), backup_(*settings.colorStorage) {
    SetTitle(LoadText(IDS_MAP_COLORS_PAGE));
}

void CDriveMapColorsPropertyPage::OnInitDialog() {
    for (size_t index = 0; index < kLegendEntries.size(); ++index) {
        names_[index].Subclass(Item(IDC_MAP_COLOR_NAME + index));
        buttons_[index].SubclassWindow(Item(IDC_MAP_COLOR_BUTTON + index));
    }
    Refresh();
}

MessageResult CDriveMapColorsPropertyPage::OnMessage(const SMessage& message) {
    // The other page may have changed the view.
    if (message.id == WM_SHOWWINDOW)
        Refresh();
    return kNotHandled;
}

MessageResult CDriveMapColorsPropertyPage::OnNotify(NMHDR& header) {
    if (header.code != ColorNotifySelChange)
        return kNotHandled;
    CDriveMapColorStorage& colors = *settings_.colorStorage;
    const auto slot = kLegendEntries.at(header.idFrom - IDC_MAP_COLOR_BUTTON).slot;
    const COLORREF chosen = NotificationAs<SColorButtonNotify>(header).color;
    colors.SetCustomColor(slot, chosen == AutomaticColor ? colors.GetSchemeColor(slot) : chosen);
    return 0;
}

void CDriveMapColorsPropertyPage::Refresh() {
    const CDriveMapColorStorage& colors = *settings_.colorStorage;
    const bool editable = settings_.IsCustom();
    for (size_t index = 0; index < kLegendEntries.size(); ++index) {
        const SLegendEntry& color = kLegendEntries[index];
        buttons_[index].SetColor(colors.GetColor(color.slot));
        buttons_[index].SetDefaultColor(colors.GetSchemeColor(color.slot));
        buttons_[index].SetAutomaticText(LoadText(IDS_DEFAULT_COLOR));
        buttons_[index].Enable(editable);
        names_[index].SetText(LoadText(color.nameId));
        names_[index].Enable(editable);
    }
}
