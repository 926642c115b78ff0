#include <algorithm>

#include "KorvaneGUI/boottime/MultiString.h"
#include "KorvaneGUI/boottime/NativeInstaller.h"
#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneGUI/shell/settings/SettingsKeys.h"
#include "WinKit/Format.h"
#include "WinKit/RegKey.h"

namespace {

constexpr wchar_t kCrashControlKey[] = L"SYSTEM\\CurrentControlSet\\Control\\CrashControl";
constexpr wchar_t kSessionManagerKey[] = L"System\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kBootExecute[] = L"BootExecute";
constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

struct SCrashValue {
    const wchar_t* name;
    const wchar_t* backupName;
};

constexpr SCrashValue kCrashDumpEnabled{L"CrashDumpEnabled", SettingsKeys::kCrashDumpEnabledBackup};
constexpr SCrashValue kLogEvent{L"LogEvent", SettingsKeys::kLogEventBackup};

void Check(LSTATUS status, const wchar_t* attempt, const wchar_t* object) {
    if (status != ERROR_SUCCESS)
        throw CNativeInstaller::NativeInstallerException(Format(L"Failed to %s %s (0x%x)", attempt, object, status));
}

CRegKey OpenSessionManager(REGSAM access) {
    CRegKey key;
    Check(key.Open(HKEY_LOCAL_MACHINE, kSessionManagerKey, access), L"open", L"Session Manager registry key");
    return key;
}

// A backup that is there already is the user's value, and the key then holds the zero of an earlier installation.
void SaveAndZero(const CRegKey& key, const SCrashValue& value, int& backup) {
    if (!PersistentSettings::ReadInt(value.backupName, backup)) {
        if (DWORD current = 0; key.ReadDword(value.name, current) == ERROR_SUCCESS)
            backup = static_cast<int>(current);
        PersistentSettings::WriteInt(value.backupName, backup);
        if (!PersistentSettings::ReadInt(value.backupName, backup))
            Check(ERROR_CANTWRITE, L"write", value.backupName);
    }
    key.WriteDword(value.name, 0);
}

}  // namespace

void CNativeInstaller::BackupCrashControl() {
    CRegKey key;
    Check(key.Create(HKEY_LOCAL_MACHINE, kCrashControlKey, kKeyAccess), L"open", L"CrashControl registry key");
    SaveAndZero(key, kCrashDumpEnabled, crashDumpBackup_);
    SaveAndZero(key, kLogEvent, logEventBackup_);
}

// A backup that can't be given back, as for a user without the rights, is kept for the next attempt.
void CNativeInstaller::RestoreCrashControl() {
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kCrashControlKey, kKeyAccess) != ERROR_SUCCESS)
        return;
    for (const auto& [name, backupName] : {kCrashDumpEnabled, kLogEvent}) {
        int backup = 0;
        if (PersistentSettings::ReadInt(backupName, backup) && key.WriteDword(name, backup) == ERROR_SUCCESS)
            PersistentSettings::DeleteValue(backupName);
    }
}

void CNativeInstaller::ForgetCrashControlBackups() {
    for (const SCrashValue& value : {kCrashDumpEnabled, kLogEvent})
        PersistentSettings::DeleteValue(value.backupName);
}

bool CNativeInstaller::IsInBootExecute() {
    CRegKey key;
    MultiString entries;
    return key.Open(HKEY_LOCAL_MACHINE, kSessionManagerKey, kKeyAccess) == ERROR_SUCCESS &&
           ReadMultiString(key, kBootExecute, entries) == ERROR_SUCCESS && std::ranges::any_of(entries, ContainsName);
}

void CNativeInstaller::RegisterBootExecute(const std::wstring& configPath) {
    const CRegKey key = OpenSessionManager(kKeyAccess);
    MultiString entries;
    if (const LSTATUS status = ReadMultiString(key, kBootExecute, entries); status != ERROR_FILE_NOT_FOUND)
        Check(status, L"read", kBootExecute);
    if (std::ranges::any_of(entries, ContainsName))
        return;
    entries.insert(entries.begin(), Format(L"%s \\??\\%s", kName, configPath));
    Check(WriteMultiString(key, kBootExecute, entries), L"write", kBootExecute);
}

void CNativeInstaller::UnregisterBootExecute() {
    CRegKey key;
    MultiString entries;
    if (key.Open(HKEY_LOCAL_MACHINE, kSessionManagerKey, kKeyAccess) != ERROR_SUCCESS ||
        ReadMultiString(key, kBootExecute, entries) != ERROR_SUCCESS)
        return;
    if (const auto ours = std::ranges::find_if(entries, ContainsName); ours != entries.end()) {
        entries.erase(ours);
        WriteMultiString(key, kBootExecute, entries);
    }
}

// The list is one of pairs: a source, then its target, which is empty for a deletion.
void CNativeInstaller::RemovePendingDeletes() {
    const CRegKey key = OpenSessionManager(kKeyAccess);
    MultiString pairs;
    if (ReadMultiString(key, kPendingRenames, pairs) != ERROR_SUCCESS)
        return;
    MultiString kept;
    for (size_t index = 0; index < pairs.size(); ++index) {
        if (const std::wstring& source = pairs[index - index % 2]; !ContainsName(source))
            kept.push_back(pairs[index]);
    }
    if (kept == pairs)
        return;
    // Windows adds the next pair behind whatever the value holds, and an empty string in front would hide it.
    Check(kept.empty() ? key.DeleteValue(kPendingRenames) : WriteMultiString(key, kPendingRenames, kept), L"write",
          kPendingRenames);
}
