#include "KorvaneGUI/shell/settings/StoredSettings.h"

#include <cwchar>
#include <limits>

#include "KorvaneGUI/drivemap/settings/DriveMapSettings.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/ExcludedType.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/defrag/DefragParameters.h"
#include "WinKit/Format.h"

using namespace PersistentSettings;
using namespace SettingsKeys;
using namespace SettingsValues;

namespace {

constexpr int kAnyNumber = std::numeric_limits<int>::min();

// A stored number below its lowest is damaged and gives way to the initial value.
constexpr struct {
    IntKey key;
    int initial;
    int lowest = kAnyNumber;
} kNumbers[] = {
    {kShowFragmentedFolderEntries, 0},         {kCleanupDriveBeforeDefrag, 0},      {kShowCleanupPrompt, 1},
    {kCacheFileCollectionAfterDriveSwitch, 1}, {kMoveLargeFilesToEndOfDrive, 0},    {kMinLargeFileSize, 250, 0},
    {kMoveOnlySelectedLargeFileCategories, 0}, {kDefragFreeSpaceMoveLargeFiles, 0}, {kNativeMode, 1},
    {kPriority, ID_PRIORITY_NORMAL},
};

constexpr struct {
    StringKey key;
    const wchar_t* initial;
} kTexts[] = {
    {kLargeFilesCategories, L"Movie files;1|Disk images;1|Archives;1"},
    {kLargeFilesExtensions,
     L"*.avi|*.mkv|*.mpg|*.mov|*.mp4|*.mpeg|*.wmv<*.bin|*.iso|*.mdf<*.arj|*.tar|*.rar|*.zip|*.cab"},
};

constexpr struct {
    const wchar_t* name;
    int32_t SQuickDefragParameters::*value;
    bool SQuickDefragParameters::*enabled;
} kQuickDefragCriteria[] = {
    {kQDMinFragmentSize, &SQuickDefragParameters::fragmentSizeMB, &SQuickDefragParameters::fragmentSizeEnabled},
    {kQDMaxFragmentCount, &SQuickDefragParameters::fragmentCount, &SQuickDefragParameters::fragmentCountEnabled},
    {kQDMinFileSize, &SQuickDefragParameters::minFileSizeMB, &SQuickDefragParameters::minFileSizeEnabled},
    {kQDMaxFileSize, &SQuickDefragParameters::maxFileSizeMB, &SQuickDefragParameters::maxFileSizeEnabled},
};

int ToNumber(const std::wstring& text) {
    return std::wcstol(text.c_str(), nullptr, 10);
}

// For numbers and for the enumerations that are stored as numbers.
template <typename T>
T StoredNumber(const wchar_t* name, T initial) {
    auto value = static_cast<int>(initial);
    ReadInt(name, value);
    return static_cast<T>(value);
}

std::wstring StoredText(const wchar_t* name, std::wstring initial = {}, HKEY root = HKEY_CURRENT_USER) {
    ReadString(name, initial, root);
    return initial;
}

// Until the user has chosen, a setup program's choice for the whole machine holds.
int LoadUpdateCheck() {
    constexpr int kNotChosen = 2;
    const int chosen = StoredNumber(kUpdateCheck.name, kNotChosen);
    return chosen != kNotChosen ? chosen : ToNumber(StoredText(kUpdateCheck.name, L"1", HKEY_LOCAL_MACHINE));
}

int LoadLanguage() {
    int language = ToNumber(StoredText(kLanguage.name));
    if (language == 0)
        ReadInt(kLanguage.name, language);
    return language != 0 ? language : CLanguageManager::kEnglish;
}

// A criterion is stored as "enabled;value".
void ParseQuickDefragValue(const std::wstring& text, int32_t& value, bool& enabled) {
    if (text.empty())
        return;
    const size_t separator = text.find(L';');
    enabled = text.substr(0, separator) == L"1";
    value = separator == std::wstring::npos ? 0 : ToNumber(text.substr(separator + 1));
}

std::wstring FormatQuickDefragValue(int32_t value, bool enabled) {
    return Format(L"%d;%d", enabled, value);
}

SQuickDefragParameters LoadQuickDefrag() {
    SQuickDefragParameters parameters;
    for (const auto& [name, value, enabled] : kQuickDefragCriteria)
        ParseQuickDefragValue(StoredText(name), parameters.*value, parameters.*enabled);
    parameters.customRules = StoredNumber(kQDUseCustomParameters, false);
    return parameters;
}

void SaveQuickDefrag(const SQuickDefragParameters& parameters) {
    WriteInt(kQDUseCustomParameters, parameters.customRules);
    for (const auto& [name, value, enabled] : kQuickDefragCriteria)
        WriteString(name, FormatQuickDefragValue(parameters.*value, parameters.*enabled));
}

// The rules are numbered from 1, and the first number without a text ends the list.
std::wstring ExclusionName(int number) {
    return Format(kExcluded.name, number);
}

std::vector<SExcludedType> LoadExclusions() {
    std::vector<SExcludedType> rules;
    for (int number = 1;; ++number) {
        const std::wstring text = StoredText(ExclusionName(number).c_str());
        if (text.empty())
            return rules;
        if (SExcludedType rule; SExcludedType::Parse(text, rule))
            rules.push_back(rule);
    }
}

void SaveExclusions(const std::vector<SExcludedType>& rules) {
    int number = 1;
    for (const SExcludedType& rule : rules)
        WriteString(ExclusionName(number++).c_str(), SExcludedType::Format(rule));
    while (!StoredText(ExclusionName(number).c_str()).empty())
        DeleteValue(ExclusionName(number++).c_str());
}

std::shared_ptr<CDriveMapSettings> LoadDriveMapSettings() {
    const auto settings = std::make_shared<CDriveMapSettings>();
    settings->colorStorage = std::make_shared<CDriveMapColorStorage>();
    settings->colorStorage->ParseCustomColors(StoredText(kDriveMapColors));
    settings->settingsMode = StoredNumber(kDriveMapSettingsMode, settings->settingsMode);
    settings->minBlockWidth = StoredNumber(kDriveMapMinBlockWidth, settings->minBlockWidth);
    settings->minBlockHeight = StoredNumber(kDriveMapMinBlockHeight, settings->minBlockHeight);
    settings->mode = StoredNumber(kDriveMapMode, settings->mode);
    settings->drawingMode = StoredNumber(kDriveMapDrawingMode, settings->drawingMode);
    return settings;
}

void SaveDriveMapSettings(const CDriveMapSettings& settings) {
    WriteString(kDriveMapColors, settings.colorStorage->CustomColorsText());
    WriteInt(kColorsMode, 1);
    WriteInt(kDriveMapSettingsMode, static_cast<int>(settings.settingsMode));
    WriteInt(kDriveMapMinBlockWidth, settings.minBlockWidth);
    WriteInt(kDriveMapMinBlockHeight, settings.minBlockHeight);
    WriteInt(kDriveMapMode, static_cast<int>(settings.mode));
    WriteInt(kDriveMapDrawingMode, static_cast<int>(settings.drawingMode));
}

}  // namespace

void LoadSettings() {
    for (const auto& [key, initial, lowest] : kNumbers) {
        const int stored = StoredNumber(key.name, initial);
        SetInt(key, stored >= lowest ? stored : initial);
    }
    for (const auto& [key, initial] : kTexts)
        SetString(key, StoredText(key.name, initial));
    SetBool(kShutdownAfterDefrag, false);
    SetBool(kEnableNativeDefrag, StoredNumber(kEnableNativeDefrag.name, false));
    SetInt(kUpdateCheck, LoadUpdateCheck());
    SetInt(kLanguage, LoadLanguage());
    SetQuickDefragParameters(kQDOptionsPacked, LoadQuickDefrag());
    SetExcludedTypes(kExcluded, LoadExclusions());

    const auto driveMap = LoadDriveMapSettings();
    SetDriveMapSettings(kDriveMapSettings, driveMap);
    SetColorStorage(kDriveMapColorsStorage, SelectDriveMapColors(*driveMap));
}

void SaveSettings() {
    for (const auto& number : kNumbers)
        WriteInt(number.key.name, GetInt(number.key));
    for (const auto& text : kTexts)
        WriteString(text.key.name, GetString(text.key));
    WriteInt(kEnableNativeDefrag.name, GetBool(kEnableNativeDefrag));
    WriteInt(kUpdateCheck.name, GetInt(kUpdateCheck));
    WriteString(kLanguage.name, std::to_wstring(GetInt(kLanguage)));
    SaveQuickDefrag(GetQuickDefragParameters(kQDOptionsPacked));
    SaveExclusions(GetExcludedTypes(kExcluded));
    SaveDriveMapSettings(*GetDriveMapSettings(kDriveMapSettings));
}
