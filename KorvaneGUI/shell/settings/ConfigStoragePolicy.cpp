#include "KorvaneGUI/shell/settings/ConfigStoragePolicy.h"

#include <shlwapi.h>

#include <map>

#include "KorvaneGUI/shell/settings/IniFileStore.h"
#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneGUI/shell/settings/RegistryStore.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Handle.h"
#include "WinKit/Module.h"
#include "WinKit/RegKey.h"

namespace {

void DeleteRegistryKey() {
    CRegKey company;
    if (company.Open(HKEY_CURRENT_USER, L"Software\\Halvenor\\", KEY_READ) != ERROR_SUCCESS)
        LOG_AS("CConfigStoragePolicy::SwitchMode", 1, L"Failed to open Software\\Halvenor\\ registry key");
    else if (::SHDeleteKeyW(company.Get(), L"Korvane") != ERROR_SUCCESS)
        LOG_AS("CConfigStoragePolicy::SwitchMode", 1, L"Failed to delete Korvane registry key");
}

bool CanBeRewritten(const std::wstring& path) {
    const FileHandle file{
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
    return static_cast<bool>(file);
}

// What the boot-time installer has to give back to Windows one day. No copy of it is held in memory.
std::map<const wchar_t*, int> ReadCrashControlBackups() {
    std::map<const wchar_t*, int> backups;
    for (const wchar_t* name : {SettingsKeys::kCrashDumpEnabledBackup, SettingsKeys::kLogEventBackup}) {
        if (int value = 0; PersistentSettings::ReadInt(name, value))
            backups[name] = value;
    }
    return backups;
}

bool KeepCurrentStore() {
    SettingsValues::SetBool(SettingsKeys::kUseIniFile, CConfigStoragePolicy::GetMode() == EStorageMode::IniFile);
    return false;
}

}  // namespace

std::unique_ptr<ISettingsStore> CConfigStoragePolicy::OpenStore(HKEY root) {
    if (mode_ == EStorageMode::IniFile)
        return std::make_unique<CIniFileStore>(GetIniFilePath());
    return std::make_unique<CRegistryStore>(root);
}

void CConfigStoragePolicy::SwitchMode(EStorageMode mode) {
    if (mode_ == EStorageMode::Registry && mode != mode_)
        DeleteRegistryKey();
    mode_ = mode;
}

std::wstring GetIniFilePath() {
    return GetModuleDirectory() + L"Korvane.ini";
}

void InitPersistentSettings() {
    const bool iniFilePresent = CanBeRewritten(GetIniFilePath());
    if (iniFilePresent)
        LOG(1, L"Ini file present. Switching config storage");
    const bool portable = CanBeRewritten(GetModuleDirectory() + L"portable.dat");
    if (portable)
        LOG(1, L"portable.dat present - forcing usage of ini file");

    const bool useIniFile = iniFilePresent || portable;
    CConfigStoragePolicy::SwitchMode(useIniFile ? EStorageMode::IniFile : EStorageMode::Registry);
    SettingsValues::SetBool(SettingsKeys::kUseIniFile, useIniFile);
    SettingsValues::SetBool(SettingsKeys::kForceUseOfIniFile, portable);
}

bool EnableIniFile(bool useIniFile) {
    constexpr const char* kLogFunction = "CMainFrame::EnableIniFile";
    const EStorageMode mode = useIniFile ? EStorageMode::IniFile : EStorageMode::Registry;
    const bool switching = CConfigStoragePolicy::GetMode() != mode;
    if (useIniFile && switching && FAILED(CIniFileStore(GetIniFilePath()).PrepareForWriting()))
        return KeepCurrentStore();

    const auto backups = ReadCrashControlBackups();
    if (!useIniFile && !::DeleteFileW(GetIniFilePath().c_str())) {
        const DWORD error = ::GetLastError();
        LOG(1, L"DeleteFile failed with error code %d", error);
        // A file that stays would be chosen again at the next start, with the old settings it holds.
        if (switching && error != ERROR_FILE_NOT_FOUND)
            return KeepCurrentStore();
    }
    CConfigStoragePolicy::SwitchMode(mode);
    for (const auto& [name, value] : backups)
        PersistentSettings::WriteInt(name, value);
    return true;
}
