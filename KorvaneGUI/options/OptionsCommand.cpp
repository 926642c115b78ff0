#include "KorvaneGUI/options/OptionsCommand.h"

#include <utility>

#include "KorvaneGUI/options/OptionsPropertySheet.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneGUI/shell/settings/ConfigStoragePolicy.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

bool EditOptions(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator, EOptionsStart start) {
    COptionsPropertySheet sheet(std::move(navigator));
    if (start == EOptionsStart::About)
        sheet.StartAtAboutPage();
    if (sheet.DoModal(frame) != IDOK) {
        CLanguageManager::GetInstance().SetLanguage(SettingsValues::GetInt(SettingsKeys::kLanguage));
        return false;
    }

    frame.Redraw();
    const bool saved = sheet.SaveSettings();
    const bool storeChosen = EnableIniFile(SettingsValues::GetBool(SettingsKeys::kUseIniFile));
    if (!saved || !storeChosen)
        ShowMessage(frame, IDS_OPTIONS_NOT_CHANGED, IDS_OPTIONS_NOT_CHANGED_CAPTION, MB_ICONERROR);
    return true;
}
