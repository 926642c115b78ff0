#include "KorvaneGUI/shell/settings/SettingsValues.h"

#include <map>
#include <string_view>

#include "KorvaneLib/defrag/DefragParameters.h"

namespace SettingsValues {
namespace {

template <typename T>
T& Value(SSettingKey<T> key) {
    static std::map<std::wstring_view, T> values;
    return values[key.name];
}

}  // namespace

bool GetBool(BoolKey key) {
    return Value(key);
}

void SetBool(BoolKey key, bool value) {
    Value(key) = value;
}

int GetInt(IntKey key) {
    return Value(key);
}

void SetInt(IntKey key, int value) {
    Value(key) = value;
}

std::wstring GetString(StringKey key) {
    return Value(key);
}

void SetString(StringKey key, const std::wstring& value) {
    Value(key) = value;
}

SQuickDefragParameters GetQuickDefragParameters(QuickDefragKey key) {
    return Value(key);
}

void SetQuickDefragParameters(QuickDefragKey key, const SQuickDefragParameters& value) {
    Value(key) = value;
}

std::vector<SExcludedType> GetExcludedTypes(ExcludedTypesKey key) {
    return Value(key);
}

void SetExcludedTypes(ExcludedTypesKey key, const std::vector<SExcludedType>& value) {
    Value(key) = value;
}

std::shared_ptr<CDriveMapColorStorage> GetColorStorage(ColorStorageKey key) {
    return Value(key);
}

void SetColorStorage(ColorStorageKey key, const std::shared_ptr<CDriveMapColorStorage>& value) {
    Value(key) = value;
}

std::shared_ptr<CDriveMapSettings> GetDriveMapSettings(DriveMapSettingsKey key) {
    return Value(key);
}

void SetDriveMapSettings(DriveMapSettingsKey key, const std::shared_ptr<CDriveMapSettings>& value) {
    Value(key) = value;
}

}  // namespace SettingsValues
