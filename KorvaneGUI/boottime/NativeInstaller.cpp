#include "KorvaneGUI/boottime/NativeInstaller.h"

#include "KorvaneGUI/res/boottime/BootTimeIds.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "WinKit/Format.h"
#include "WinKit/Handle.h"

namespace {

constexpr wchar_t kWindowsFolderVariable[] = L"WINDIR";
constexpr wchar_t kInstallFailed[] = L"Native install failed: ";

void CheckCall(bool succeeded, const wchar_t* call, const std::wstring* path = nullptr) {
    if (succeeded)
        return;
    const DWORD error = ::GetLastError();
    throw CNativeInstaller::NativeInstallerException(
        Format(L"%s%s failed with error code: 0x%x", call, path ? L' ' + *path : std::wstring(), error));
}

}  // namespace

void CNativeInstaller::Install(SOptions options) {
    const std::optional<SPaths> paths = FindPaths();
    if (!paths) {
        const DWORD error = ::GetLastError();
        throw NativeInstallerException(Format(L"%sGetEnvironmentVariable %s failed with error code 0x%x",
                                              kInstallFailed, kWindowsFolderVariable, error));
    }
    // A run-once installation removes itself at boot time, when it can't reach the user's settings.
    if (!IsAnyPartInstalled())
        ForgetCrashControlBackups();

    try {
        ExtractProgram(paths->program);
        BackupCrashControl();
        WriteConfigFile(*paths, options);
        RegisterBootExecute(paths->config);
        if (options.runOnce)
            ::MoveFileExW(paths->program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        else
            RemovePendingDeletes();
    } catch (const NativeInstallerException& error) {
        // The entry of an earlier installation would otherwise start a program that is half written.
        RemoveAllParts();
        RestoreCrashControl();
        throw NativeInstallerException(kInstallFailed + error.GetMessage());
    }
}

void CNativeInstaller::Uninstall() {
    const bool found = IsAnyPartInstalled();
    RemoveAllParts();
    SettingsValues::SetBool(SettingsKeys::kEnableNativeDefrag, false);
    SettingsValues::SetInt(SettingsKeys::kNativeMode, static_cast<int>(ENativeMode::RunOnce));
    if (found)
        RestoreCrashControl();
    else
        ForgetCrashControlBackups();
}

bool CNativeInstaller::IsInstalled() const {
    const std::optional<SPaths> paths = FindPaths();
    return paths && FileExists(paths->program) && FileExists(paths->config) && IsInBootExecute();
}

std::optional<std::wstring> CNativeInstaller::ReadVariable(const wchar_t* name) {
    wchar_t value[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    if (length >= MAX_PATH)
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    else if (length > 0)
        return value;
    return std::nullopt;
}

std::optional<CNativeInstaller::SPaths> CNativeInstaller::FindPaths() {
    const std::optional<std::wstring> windowsFolder = ReadVariable(kWindowsFolderVariable);
    if (!windowsFolder)
        return std::nullopt;
    const std::wstring systemFolder = *windowsFolder + L"\\System32";
    const std::wstring stem = systemFolder + L'\\' + kName;
    return SPaths{systemFolder, stem + L".exe", stem + L".cfg"};
}

// By a search, because a paging file in use refuses every query.
bool CNativeInstaller::FileExists(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    return static_cast<bool>(FindHandle{::FindFirstFileW(path.c_str(), &entry)});
}

void CNativeInstaller::WriteWholeFile(const std::wstring& path, std::string_view bytes) {
    const FileHandle file{::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr)};
    CheckCall(static_cast<bool>(file), L"CreateFile", &path);
    DWORD written = 0;
    CheckCall(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr), L"WriteFile",
              &path);
    if (written != bytes.size())
        throw NativeInstallerException(Format(L"WriteFile %s wrote only %u bytes", path, written));
}

void CNativeInstaller::ExtractProgram(const std::wstring& path) {
    const HRSRC resource = ::FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_NATIVE_PROGRAM), RT_RCDATA);
    CheckCall(resource, L"FindResource");
    const HGLOBAL loaded = ::LoadResource(nullptr, resource);
    CheckCall(loaded, L"LoadResource");
    const void* bytes = ::LockResource(loaded);
    CheckCall(bytes, L"LockResource");
    WriteWholeFile(path, {static_cast<const char*>(bytes), ::SizeofResource(nullptr, resource)});
}

bool CNativeInstaller::IsAnyPartInstalled() {
    const std::optional<SPaths> paths = FindPaths();
    return (paths && (FileExists(paths->program) || FileExists(paths->config))) || IsInBootExecute();
}

void CNativeInstaller::RemoveAllParts() {
    if (const std::optional<SPaths> paths = FindPaths()) {
        ::DeleteFileW(paths->program.c_str());
        ::DeleteFileW(paths->config.c_str());
    }
    UnregisterBootExecute();
}
