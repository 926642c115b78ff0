#include "KorvaneGUI/options/OptionValues.h"

#include "KorvaneGUI/shell/settings/SettingsValues.h"

using namespace SettingsKeys;
using namespace SettingsValues;

namespace {

// The switches that the settings hold as numbers.
constexpr struct {
    IntKey key;
    int SOptionValues::*value;
} kSwitches[] = {
    {kUpdateCheck, &SOptionValues::updateCheck},
    {kShowFragmentedFolderEntries, &SOptionValues::showFragmentedFolderEntries},
    {kShowCleanupPrompt, &SOptionValues::showCleanupPrompt},
    {kCacheFileCollectionAfterDriveSwitch, &SOptionValues::cacheFileCollectionAfterDriveSwitch},
    {kMoveLargeFilesToEndOfDrive, &SOptionValues::moveLargeFilesToEndOfDrive},
    {kMoveOnlySelectedLargeFileCategories, &SOptionValues::moveOnlySelectedLargeFileCategories},
    {kDefragFreeSpaceMoveLargeFiles, &SOptionValues::defragFreeSpaceMoveLargeFiles},
};

}  // namespace

SOptionValues SOptionValues::FromSettings() {
    SOptionValues values{.language = GetInt(kLanguage),
                         .useIniFile = GetBool(kUseIniFile),
                         .forceUseOfIniFile = GetBool(kForceUseOfIniFile),
                         .minLargeFileSize = GetInt(kMinLargeFileSize),
                         .largeFilesCategories = GetString(kLargeFilesCategories),
                         .largeFilesExtensions = GetString(kLargeFilesExtensions),
                         .quickDefrag = GetQuickDefragParameters(kQDOptionsPacked),
                         .exclusions = GetExcludedTypes(kExcluded)};
    for (const auto& [key, value] : kSwitches)
        values.*value = GetInt(key);
    return values;
}

void SOptionValues::StoreInSettings() const {
    SetInt(kLanguage, language);
    SetBool(kUseIniFile, useIniFile);
    SetInt(kMinLargeFileSize, minLargeFileSize);
    SetString(kLargeFilesCategories, largeFilesCategories);
    SetString(kLargeFilesExtensions, largeFilesExtensions);
    SetQuickDefragParameters(kQDOptionsPacked, quickDefrag);
    SetExcludedTypes(kExcluded, exclusions);
    for (const auto& [key, value] : kSwitches)
        SetInt(key, this->*value);
}
