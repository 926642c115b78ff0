#include "KorvaneGUI/drivemap/forms/DriveMapSettingsPropertySheet.h"

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

CDriveMapSettingsPropertySheet::CDriveMapSettingsPropertySheet(CDriveMapSettings& workingCopy)
    : CPropertySheet(LoadText(IDS_MAP_SETTINGS_CAPTION)), viewPage_(workingCopy), colorsPage_(workingCopy) {
    AddPage(viewPage_);
    AddPage(colorsPage_);
}

MessageResult CDriveMapSettingsPropertySheet::OnMessage(const SMessage& message) {
    if (message.id == WM_SHOWWINDOW && message.wParam)
        CenterWindowOnParent(*this);
    return kNotHandled;
}
