#include "KorvaneGUI/drivemap/forms/DriveMapSettingsDialog.h"

#include <string>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/drivemap/DriveMapIds.h"
#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

namespace {

constexpr int kLargestBlock = 19;
// The custom view's button is the caption of the frame around its controls.
constexpr int kBlanksAfterCaption = 8;

template <typename Value>
void AddChoice(CComboBoxRef box, const std::wstring& text, Value value) {
    box.Add(text, static_cast<LPARAM>(value));
}

// A value that isn't on offer shows as no choice.
template <typename Value>
void ShowChoice(CComboBoxRef box, Value value) {
    int index = box.Count() - 1;
    while (index >= 0 && box.ItemData(index) != static_cast<LPARAM>(value))
        --index;
    box.Select(index);
}

template <typename Value>
void ReadChoice(CComboBoxRef box, Value& value) {
    if (const int index = box.Selection(); index >= 0)
        value = static_cast<Value>(box.ItemData(index));
}

}  // namespace

CDriveMapSettingsDialog::CDriveMapSettingsDialog(CDriveMapSettings& settings)
    : CPropertyPage(IDD_MAP_VIEW_PAGE), settings_(settings) {
    SetTitle(LoadText(IDS_MAP_VIEW_PAGE));
}

void CDriveMapSettingsDialog::OnInitDialog() {
    for (int size = 1; size <= kLargestBlock; ++size) {
        AddChoice(Box(IDC_MAP_BLOCK_WIDTH), std::to_wstring(size), size);
        AddChoice(Box(IDC_MAP_BLOCK_HEIGHT), std::to_wstring(size), size);
    }
    Item(IDC_MAP_VIEW_MODERN).SetChecked(settings_.settingsMode == EDriveMapSettingsMode::Modern);
    Item(IDC_MAP_VIEW_ORIGINAL).SetChecked(settings_.settingsMode == EDriveMapSettingsMode::Original);
    Item(IDC_MAP_VIEW_CUSTOM).SetChecked(settings_.IsCustom());
    SelectDriveMapColors(settings_);
    OnLanguageChanged();
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
}

bool CDriveMapSettingsDialog::OnCommand(int id, int /*code*/) {
    const auto chooseIfChecked = [&](EDriveMapSettingsMode view) {
        if (Item(id).IsChecked())
            ChooseView(view);
    };
    switch (id) {
    case IDC_MAP_VIEW_MODERN:
        chooseIfChecked(EDriveMapSettingsMode::Modern);
        return true;
    case IDC_MAP_VIEW_ORIGINAL:
        chooseIfChecked(EDriveMapSettingsMode::Original);
        return true;
    case IDC_MAP_VIEW_CUSTOM:
        chooseIfChecked(EDriveMapSettingsMode::Custom);
        return true;
    default:
        return ReadCustomValue(id);
    }
}

void CDriveMapSettingsDialog::OnLanguageChanged() const {
    Item(IDC_MAP_VIEW_MODERN).SetText(LoadText(IDS_MAP_VIEW_MODERN));
    Item(IDC_MAP_VIEW_ORIGINAL).SetText(LoadText(IDS_MAP_VIEW_ORIGINAL));
    SetPaddedWindowTextAndFit(Item(IDC_MAP_VIEW_CUSTOM), LoadText(IDS_MAP_VIEW_CUSTOM), 0, kBlanksAfterCaption);
    Item(IDC_MAP_BLOCK_WIDTH_LABEL).SetText(LoadText(IDS_MAP_BLOCK_WIDTH));
    Item(IDC_MAP_BLOCK_HEIGHT_LABEL).SetText(LoadText(IDS_MAP_BLOCK_HEIGHT));
    Item(IDC_MAP_STYLE_LABEL).SetText(LoadText(IDS_MAP_STYLE));
    Item(IDC_MAP_MODE_LABEL).SetText(LoadText(IDS_MAP_MODE));

    Box(IDC_MAP_STYLE).Clear();
    AddChoice(Box(IDC_MAP_STYLE), LoadText(IDS_MAP_STYLE_GRADIENT), EDriveMapDrawingMode::Gradient);
    AddChoice(Box(IDC_MAP_STYLE), LoadText(IDS_MAP_STYLE_PLAIN), EDriveMapDrawingMode::Plain);
    Box(IDC_MAP_MODE).Clear();
    AddChoice(Box(IDC_MAP_MODE), LoadText(IDS_MAP_MODE_BARS), EDriveMapMode::Bars);
    AddChoice(Box(IDC_MAP_MODE), LoadText(IDS_MAP_MODE_BLOCKS), EDriveMapMode::Blocks);
    ShowValues();
}

void CDriveMapSettingsDialog::ChooseView(EDriveMapSettingsMode view) {
    settings_.settingsMode = view;
    SelectDriveMapColors(settings_);
    ShowValues();
}

void CDriveMapSettingsDialog::ShowValues() const {
    // Not the resolved look for the custom view: a stored size that is out of range stays until the user picks one.
    const SDriveMapLook look = settings_.IsCustom() ? SDriveMapLook{settings_} : settings_.Resolve();
    ShowChoice(Box(IDC_MAP_BLOCK_WIDTH), look.minBlockWidth);
    ShowChoice(Box(IDC_MAP_BLOCK_HEIGHT), look.minBlockHeight);
    ShowChoice(Box(IDC_MAP_STYLE), look.drawingMode);
    ShowChoice(Box(IDC_MAP_MODE), look.mode);
    for (const int id : {IDC_MAP_BLOCK_WIDTH, IDC_MAP_BLOCK_HEIGHT, IDC_MAP_STYLE, IDC_MAP_MODE})
        Item(id).Enable(settings_.IsCustom());
}

bool CDriveMapSettingsDialog::ReadCustomValue(int id) {
    // In the other views the boxes show that view's values, and still report when they lose the focus.
    if (!settings_.IsCustom())
        return false;
    switch (id) {
    case IDC_MAP_BLOCK_WIDTH:
        ReadChoice(Box(id), settings_.minBlockWidth);
        return true;
    case IDC_MAP_BLOCK_HEIGHT:
        ReadChoice(Box(id), settings_.minBlockHeight);
        return true;
    case IDC_MAP_STYLE:
        ReadChoice(Box(id), settings_.drawingMode);
        return true;
    case IDC_MAP_MODE:
        ReadChoice(Box(id), settings_.mode);
        return true;
    default:
        return false;
    }
}
