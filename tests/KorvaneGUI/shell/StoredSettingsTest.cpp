#include "KorvaneGUI/shell/settings/StoredSettings.h"

#include "KorvaneGUI/drivemap/settings/DriveMapSettings.h"
#include "KorvaneGUI/options/DefragParamsFromOptions.h"
#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneGUI/shell/settings/RegistryStore.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "tests/KorvaneGUI/shell/CleanSettings.h"
#include "tests/support/Test.h"

using namespace PersistentSettings;
using namespace SettingsKeys;
using namespace SettingsValues;

namespace {

SExcludedType TypeRule(const wchar_t* mask) {
    return {.mask = mask};
}

std::wstring Stored(const wchar_t* name) {
    std::wstring text;
    ReadString(name, text);
    return text;
}

std::wstring LargeFileMasks() {
    std::wstring masks;
    for (const SLargeFileType& type : GetDefragParamsFromOptions().largeFileTypes)
        masks += type.mask + L' ';
    return masks;
}

}  // namespace

TEST_CASE("settings survive a restart in either store, and removed exclusions stay removed") {
    const SQuickDefragParameters quickDefrag{30, 5, 7, 9, false, true, true, false, true};
    for (const EStorageMode mode : {EStorageMode::Registry, EStorageMode::IniFile}) {
        CAPTURE(mode);
        const CCleanSettings clean;
        CConfigStoragePolicy::SwitchMode(mode);
        SetExcludedTypes(kExcluded, {TypeRule(L"*.a"), TypeRule(L"*.b"), TypeRule(L"*.c")});
        SaveSettings();

        SetExcludedTypes(kExcluded, {TypeRule(L"*.c")});
        SetInt(kMinLargeFileSize, 17);
        SetInt(kLanguage, 1031);
        SetInt(kUpdateCheck, 0);
        SetBool(kEnableNativeDefrag, true);
        SetBool(kShutdownAfterDefrag, true);
        SetString(kLargeFilesCategories, L"Mine;0");
        SetQuickDefragParameters(kQDOptionsPacked, quickDefrag);
        const auto map = GetDriveMapSettings(kDriveMapSettings);
        map->settingsMode = EDriveMapSettingsMode::Custom;
        map->minBlockHeight = 21;
        map->mode = EDriveMapMode::Blocks;
        map->colorStorage->SetCustomColor(CDriveMapColorStorage::EColor::Empty, RGB(1, 2, 3));
        SaveSettings();

        SetInt(kMinLargeFileSize, 0);
        LoadSettings();
        CHECK(GetExcludedTypes(kExcluded) == std::vector{TypeRule(L"*.c")});
        CHECK(GetInt(kMinLargeFileSize) == 17);
        CHECK(GetInt(kLanguage) == 1031);
        CHECK(GetInt(kUpdateCheck) == 0);
        CHECK(GetBool(kEnableNativeDefrag));
        CHECK_FALSE(GetBool(kShutdownAfterDefrag));
        CHECK(GetString(kLargeFilesCategories) == L"Mine;0");
        CHECK(GetQuickDefragParameters(kQDOptionsPacked) == quickDefrag);
        CHECK(GetDriveMapSettings(kDriveMapSettings)->Resolve() == map->Resolve());
        CHECK(GetColorStorage(kDriveMapColorsStorage)->GetColor(CDriveMapColorStorage::EColor::Empty) == RGB(1, 2, 3));
        CHECK(Stored(L"QDMaxFragmentCount") == L"1;5");
    }
}

TEST_CASE_FIXTURE(CCleanSettings, "a Quick Defrag criterion is on only for a flag of exactly 1") {
    const struct {
        std::wstring text;
        int value;
        bool enabled;
    } cases[] = {{{}, 50, true}, {L"1;30", 30, true}, {L"yes;30", 30, false}, {L"1", 0, true}, {L"01;x", 0, false}};
    for (const auto& c : cases) {
        CAPTURE(c.text);
        WriteString(L"QDMinFragmentSize", c.text);
        LoadSettings();
        CHECK(GetQuickDefragParameters(kQDOptionsPacked) ==
              SQuickDefragParameters{.fragmentSizeMB = c.value, .fragmentSizeEnabled = c.enabled});
    }
}

TEST_CASE_FIXTURE(CCleanSettings, "a damaged exclusion is passed over, and a gap ends the list") {
    WriteString(L"Excluded1", L"TYPE|*.a");
    WriteString(L"Excluded2", L"JUNK|*.b");
    WriteString(L"Excluded3", L"TYPE|*.c");
    WriteString(L"Excluded5", L"TYPE|*.e");
    LoadSettings();
    CHECK(GetExcludedTypes(kExcluded) == std::vector{TypeRule(L"*.a"), TypeRule(L"*.c")});
}

TEST_CASE_FIXTURE(CCleanSettings, "the language may be stored as a number, and is English when it makes no sense") {
    WriteInt(L"Language", 1031);
    LoadSettings();
    SaveSettings();
    CHECK(Stored(L"Language") == L"1031");

    WriteString(L"Language", L"German");
    LoadSettings();
    CHECK(GetInt(kLanguage) == 1033);
}

TEST_CASE_FIXTURE(CCleanSettings, "the machine's choice about update checks holds until the user has one") {
    CHECK(GetInt(kUpdateCheck) == 1);
    REQUIRE(CRegistryStore(HKEY_LOCAL_MACHINE).Write(L"UpdateCheck", L"0") == S_OK);
    LoadSettings();
    CHECK(GetInt(kUpdateCheck) == 0);
    WriteInt(L"UpdateCheck", 1);
    LoadSettings();
    CHECK(GetInt(kUpdateCheck) == 1);
}

TEST_CASE_FIXTURE(CCleanSettings, "the engine gets the large-file options only when large files are to be moved") {
    SetInt(kMoveOnlySelectedLargeFileCategories, 1);
    SetInt(kDefragFreeSpaceMoveLargeFiles, 2);
    SetExcludedTypes(kExcluded, {TypeRule(L"*.a")});
    SetQuickDefragParameters(kQDOptionsPacked, {.customRules = true});
    const SAdditionalDefragParameters plain = GetDefragParamsFromOptions();
    CHECK(plain.mode == EDefragMode::SinglePass);
    CHECK(plain.largeFileMinSizeMB == 0);
    CHECK_FALSE(plain.selectedTypesOnly);
    CHECK(plain.moveLargeFilesInFreeSpacePass);
    CHECK(plain.excludedTypes.size() == 1);
    CHECK(plain.quickDefrag.customRules);

    SetInt(kMoveLargeFilesToEndOfDrive, 1);
    const SAdditionalDefragParameters moving = GetDefragParamsFromOptions();
    CHECK(moving.mode == EDefragMode::LargeFilesToEnd);
    CHECK(moving.largeFileMinSizeMB == 250);
    CHECK(moving.selectedTypesOnly);
    CHECK(moving.largeFileTypes.size() == 15);

    SetString(kLargeFilesCategories, L"Films;1|Off;0|All;1");
    SetString(kLargeFilesExtensions, L"| *.avi || *.mkv |<*.iso< ");
    CHECK(LargeFileMasks() == L"*.avi *.mkv *.* ");
}

TEST_CASE("a negative large-file minimum is damaged and gives way to 250, in either store, while 0 holds") {
    const struct { int stored, loaded; } cases[] = {{-1, 250}, {-250, 250}, {0, 0}, {1, 1}};
    for (const EStorageMode mode : {EStorageMode::Registry, EStorageMode::IniFile}) {
        for (const auto& c : cases) {
            CAPTURE(mode);
            CAPTURE(c.stored);
            const CCleanSettings clean;
            CConfigStoragePolicy::SwitchMode(mode);
            WriteInt(L"MinLargeFileSize", c.stored);
            LoadSettings();
            CHECK(GetInt(kMinLargeFileSize) == c.loaded);
        }
    }
}
