#pragma once

#include <memory>
#include <string>

#include "KorvaneGUI/shell/settings/SettingsStore.h"

enum class EStorageMode { Registry, IniFile };

// Which store holds the settings: the registry until something else is chosen.
class CConfigStoragePolicy {
public:
    static EStorageMode GetMode() { return mode_; }
    static std::unique_ptr<ISettingsStore> OpenStore(HKEY root = HKEY_CURRENT_USER);

    // Leaving the registry deletes the program's key. No value is copied.
    static void SwitchMode(EStorageMode mode);

private:
    static inline EStorageMode mode_ = EStorageMode::Registry;
};

std::wstring GetIniFilePath();

// Chooses the store by the files beside the program, before any setting is read.
void InitPersistentSettings();

// Changes the store as the user asked and removes the old one; the caller then saves every setting. False, with the
// "UseIniFile" setting reset and the old store still in use, when the INI file cannot be written or, on leaving it,
// cannot be deleted.
bool EnableIniFile(bool useIniFile);
