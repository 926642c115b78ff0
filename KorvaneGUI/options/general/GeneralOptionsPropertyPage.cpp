#include "KorvaneGUI/options/general/GeneralOptionsPropertyPage.h"

#include <map>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/options/OptionIds.h"
#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "WinKit/ui/Gdi.h"

namespace {

constexpr int kLabelGap = 10;

// The switches that are stored as numbers; the INI file choice is a flag of its own.
constexpr struct {
    int control;
    int text;
    int SOptionValues::*value;
} kCheckBoxes[] = {
    {IDC_UPDATE_CHECK, IDS_OPTION_UPDATE_CHECK, &SOptionValues::updateCheck},
    {IDC_SHOW_FOLDER_ENTRIES, IDS_OPTION_SHOW_FOLDER_ENTRIES, &SOptionValues::showFragmentedFolderEntries},
    {IDC_SHOW_CLEANUP_PROMPT, IDS_OPTION_SHOW_CLEANUP_PROMPT, &SOptionValues::showCleanupPrompt},
    {IDC_CACHE_ANALYSIS, IDS_OPTION_CACHE_ANALYSIS, &SOptionValues::cacheFileCollectionAfterDriveSwitch},
};

std::map<std::wstring, int> LanguagesByName() {
    std::map<std::wstring, int> languages;
    for (const int language : CLanguageManager::GetInstance().GetLanguages())
        languages[CLanguageManager::GetLanguageName(language)] = language;
    return languages;
}

}  // namespace

CGeneralOptionsPropertyPage::CGeneralOptionsPropertyPage(SOptionValues& values)
    : COptionsPage(IDD_GENERAL_OPTIONS, IDS_TAB_GENERAL), values_(values) {}

void CGeneralOptionsPropertyPage::RefreshTexts() {
    for (const auto& box : kCheckBoxes)
        Item(box.control).SetText(LoadText(box.text));
    Item(IDC_USE_INI_FILE).SetText(LoadText(IDS_OPTION_USE_INI_FILE));
    Item(IDC_INTERFACE_GROUP).SetText(LoadText(IDS_OPTIONS_INTERFACE));
    Item(IDC_GENERAL_ADVANCED_GROUP).SetText(LoadText(IDS_OPTIONS_ADVANCED));
    SetWindowTextAndFit(Item(IDC_LANGUAGE_LABEL), languages_, LoadText(IDS_OPTION_LANGUAGE),
                        {.neighborOffset = ScaleX(kLabelGap)});
    Redraw();
    // A themed box that has moved keeps its hot look until it hears from the mouse.
    languages_.Send(WM_MOUSEMOVE);
}

void CGeneralOptionsPropertyPage::OnInitDialog() {
    languages_ = CComboBoxRef(Item(IDC_LANGUAGES));
    for (const auto& box : kCheckBoxes)
        Item(box.control).SetChecked(values_.*box.value != 0);
    Item(IDC_USE_INI_FILE).SetChecked(values_.useIniFile);
    if (values_.forceUseOfIniFile) {
        Item(IDC_USE_INI_FILE).SetChecked(true);
        Item(IDC_USE_INI_FILE).Enable(false);
    }
    ListLanguages();
    RefreshTexts();
}

bool CGeneralOptionsPropertyPage::OnCommand(int id, int /*code*/) {
    if (id == IDC_LANGUAGES) {
        OnLanguageChosen();
        return true;
    }
    if (id == IDC_USE_INI_FILE) {
        values_.useIniFile = Item(id).IsChecked();
        return true;
    }
    for (const auto& box : kCheckBoxes) {
        if (box.control == id) {
            values_.*box.value = Item(id).IsChecked() ? 1 : 0;
            return true;
        }
    }
    return false;
}

// English stands in for a language whose library is gone.
void CGeneralOptionsPropertyPage::ListLanguages() const {
    int english = 0;
    int current = CB_ERR;
    for (const auto& [name, language] : LanguagesByName()) {
        const int index = languages_.Add(name, language);
        if (language == CLanguageManager::kEnglish)
            english = index;
        if (language == values_.language)
            current = index;
    }
    languages_.Select(current != CB_ERR ? current : english);
}

void CGeneralOptionsPropertyPage::OnLanguageChosen() {
    const int selection = languages_.Selection();
    if (selection == CB_ERR || selection == appliedSelection_)
        return;
    // Noted first, since changing the texts may make the box notify again.
    appliedSelection_ = selection;
    values_.language = languages_.ItemData(selection);
    CLanguageManager::GetInstance().SetLanguage(values_.language);
}
