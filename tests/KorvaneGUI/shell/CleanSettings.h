#pragma once

#include <windows.h>
#include <shlwapi.h>

#include "KorvaneGUI/shell/settings/ConfigStoragePolicy.h"
#include "KorvaneGUI/shell/settings/StoredSettings.h"
#include "WinKit/Module.h"

// A first start: nothing stored, the registry in use, every setting at its default. It leaves the same behind.
class CCleanSettings {
public:
    CCleanSettings() { Reset(); }
    ~CCleanSettings() { Reset(); }

    static std::wstring PortableMarker() { return GetModuleDirectory() + L"portable.dat"; }

private:
    static void Reset() {
        ::DeleteFileW(GetIniFilePath().c_str());
        ::DeleteFileW(PortableMarker().c_str());
        ::SHDeleteKeyW(HKEY_CURRENT_USER, kSettingsPath);
        ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsPath);
        InitPersistentSettings();
        LoadSettings();
    }
};
