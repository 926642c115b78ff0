#pragma once

#include <windows.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"

// As the setting "NativeMode" and the configuration file hold it.
enum class ENativeMode { Disabled = 0, RunOnce = 1, EveryBoot = 2 };

// Has KrNative run while Windows starts. Installed means: the program and its configuration lie in the system folder,
// BootExecute lists the program, and crash dumps, which would be written to the paging file's old place, are off.
// An installer lasts for one operation, because its thread has no file-system redirection meanwhile.
class CNativeInstaller {
public:
    class NativeInstallerException : public std::exception {
    public:
        explicit NativeInstallerException(std::wstring message) : message_(std::move(message)) {}

        std::wstring GetMessage() const { return message_; }

    private:
        std::wstring message_;
    };

    struct SOptions {
        bool runOnce = false;
        bool debugLog = false;
    };

    // Throws NativeInstallerException, and then leaves nothing installed.
    void Install(SOptions options);
    void Uninstall();
    bool IsInstalled() const;

private:
    static constexpr wchar_t kName[] = L"krboottime";
    static constexpr REGSAM kKeyAccess = KEY_READ | KEY_SET_VALUE | KEY_WOW64_64KEY;

    struct SPaths {
        std::wstring systemFolder;
        std::wstring program;
        std::wstring config;
    };

    static std::optional<std::wstring> ReadVariable(const wchar_t* name);
    static std::optional<SPaths> FindPaths();
    static bool FileExists(const std::wstring& path);
    static void WriteWholeFile(const std::wstring& path, std::string_view bytes);
    static void ExtractProgram(const std::wstring& path);
    static bool IsAnyPartInstalled();
    static void RemoveAllParts();

    // NativeInstallerConfig.cpp
    void WriteConfigFile(const SPaths& paths, SOptions options) const;
    std::string GeneralBlock(SOptions options) const;
    static std::string PagingFileBlocks();
    static std::string WriteFileBlock(const std::string& path);

    // NativeInstallerRegistry.cpp
    void BackupCrashControl();
    static void RestoreCrashControl();
    static void ForgetCrashControlBackups();
    static bool IsInBootExecute();
    static void RegisterBootExecute(const std::wstring& configPath);
    static void UnregisterBootExecute();
    static void RemovePendingDeletes();
    static bool ContainsName(const std::wstring& text) { return text.find(kName) != std::wstring::npos; }

    Wow64FsRedirectorDisabler redirectionGuard_;
    int crashDumpBackup_ = 2;
    int logEventBackup_ = 1;
};
