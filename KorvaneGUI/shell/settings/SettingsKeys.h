#pragma once

#include <memory>
#include <string>
#include <vector>

class CDriveMapColorStorage;
struct CDriveMapSettings;
struct SExcludedType;
struct SQuickDefragParameters;

// The name of a setting that SettingsValues holds as a T.
template <typename T>
struct SSettingKey {
    const wchar_t* name;
};

using BoolKey = SSettingKey<bool>;
using IntKey = SSettingKey<int>;
using StringKey = SSettingKey<std::wstring>;
using QuickDefragKey = SSettingKey<SQuickDefragParameters>;
using ExcludedTypesKey = SSettingKey<std::vector<SExcludedType>>;
using ColorStorageKey = SSettingKey<std::shared_ptr<CDriveMapColorStorage>>;
using DriveMapSettingsKey = SSettingKey<std::shared_ptr<CDriveMapSettings>>;

namespace SettingsKeys {

// Held in memory and stored under the same name.
constexpr IntKey kUpdateCheck{L"UpdateCheck"};
constexpr IntKey kLanguage{L"Language"};
constexpr IntKey kPriority{L"Priority"};
constexpr IntKey kMoveLargeFilesToEndOfDrive{L"MoveLargeFilesToEndOfDrive"};
constexpr IntKey kMinLargeFileSize{L"MinLargeFileSize"};
constexpr IntKey kMoveOnlySelectedLargeFileCategories{L"MoveOnlySelectedLargeFileCategories"};
constexpr StringKey kLargeFilesCategories{L"LargeFilesCategories"};
constexpr StringKey kLargeFilesExtensions{L"LargeFilesExtensions"};
constexpr IntKey kDefragFreeSpaceMoveLargeFiles{L"DefragFreeSpaceMoveLargeFiles"};
constexpr IntKey kShowFragmentedFolderEntries{L"ShowFragmentedFolderEntries"};
constexpr IntKey kCleanupDriveBeforeDefrag{L"CleanupDriveBeforeDefrag"};
constexpr IntKey kShowCleanupPrompt{L"ShowCleanupPrompt"};
constexpr IntKey kCacheFileCollectionAfterDriveSwitch{L"CacheFileCollectionAfterDriveSwitch"};
constexpr IntKey kNativeMode{L"NativeMode"};
constexpr BoolKey kEnableNativeDefrag{L"EnableNativeDefrag"};

// Held in memory and stored in pieces.
constexpr ExcludedTypesKey kExcluded{L"Excluded%d"};
constexpr QuickDefragKey kQDOptionsPacked{L"QDOptionsPacked"};
constexpr ColorStorageKey kDriveMapColorsStorage{L"DriveMapColorsStorage"};
constexpr DriveMapSettingsKey kDriveMapSettings{L"DriveMapSettings"};

// Held in memory only.
constexpr BoolKey kUseIniFile{L"UseIniFile"};
constexpr BoolKey kForceUseOfIniFile{L"ForceUseOfIniFile"};
constexpr BoolKey kShutdownAfterDefrag{L"ShutdownAfterDefrag"};

// Stored only.
constexpr wchar_t kUpdateFrequency[] = L"UpdateFrequency";
constexpr wchar_t kUpdateKey[] = L"UpdateKey";
constexpr wchar_t kQDMinFragmentSize[] = L"QDMinFragmentSize";
constexpr wchar_t kQDMaxFragmentCount[] = L"QDMaxFragmentCount";
constexpr wchar_t kQDMinFileSize[] = L"QDMinFileSize";
constexpr wchar_t kQDMaxFileSize[] = L"QDMaxFileSize";
constexpr wchar_t kQDUseCustomParameters[] = L"QDUseCustomParameters";
constexpr wchar_t kDriveMapColors[] = L"DriveMapColors";
constexpr wchar_t kColorsMode[] = L"ColorsMode";
constexpr wchar_t kDriveMapSettingsMode[] = L"DriveMapSettingsMode";
constexpr wchar_t kDriveMapMinBlockWidth[] = L"DriveMapMinBlockWidth";
constexpr wchar_t kDriveMapMinBlockHeight[] = L"DriveMapMinBlockHeight";
constexpr wchar_t kDriveMapDrawingMode[] = L"DriveMapDrawingMode";
constexpr wchar_t kDriveMapMode[] = L"DriveMapMode";
constexpr wchar_t kCrashDumpEnabledBackup[] = L"CrashDumpEnabledBackup";
constexpr wchar_t kLogEventBackup[] = L"LogEventBackup";

}  // namespace SettingsKeys
