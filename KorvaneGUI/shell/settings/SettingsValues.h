#pragma once

#include "KorvaneGUI/shell/settings/SettingsKeys.h"

// The current settings, in memory, for the window thread alone. A setting that was never set reads as zero, empty or
// default-constructed; LoadSettings gives each its stored value or its default.
namespace SettingsValues {

bool GetBool(BoolKey key);
void SetBool(BoolKey key, bool value);

int GetInt(IntKey key);
void SetInt(IntKey key, int value);

std::wstring GetString(StringKey key);
void SetString(StringKey key, const std::wstring& value);

SQuickDefragParameters GetQuickDefragParameters(QuickDefragKey key);
void SetQuickDefragParameters(QuickDefragKey key, const SQuickDefragParameters& value);

std::vector<SExcludedType> GetExcludedTypes(ExcludedTypesKey key);
void SetExcludedTypes(ExcludedTypesKey key, const std::vector<SExcludedType>& value);

std::shared_ptr<CDriveMapColorStorage> GetColorStorage(ColorStorageKey key);
void SetColorStorage(ColorStorageKey key, const std::shared_ptr<CDriveMapColorStorage>& value);

std::shared_ptr<CDriveMapSettings> GetDriveMapSettings(DriveMapSettingsKey key);
void SetDriveMapSettings(DriveMapSettingsKey key, const std::shared_ptr<CDriveMapSettings>& value);

}  // namespace SettingsValues
