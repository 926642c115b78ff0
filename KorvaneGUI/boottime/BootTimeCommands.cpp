#include "KorvaneGUI/boottime/BootTimeCommands.h"

#include <string_view>
#include <utility>

#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/app/Wow64.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/system/System.h"
#include "WinKit/Format.h"

namespace {

using SettingsKeys::kEnableNativeDefrag;
using SettingsKeys::kNativeMode;

constexpr int kNotEnabled = 1;

bool IsEnabled() {
    return SettingsValues::GetBool(kEnableNativeDefrag) && CNativeInstaller().IsInstalled();
}

// A drive that doesn't say is not refused: KrNative looks again before it moves anything.
bool IsSystemDriveOtherThanNtfs() {
    wchar_t fileSystem[MAX_PATH + 1];
    return ::GetVolumeInformationW(Format(L"%c:\\", GetSystemVolumeId()).c_str(), nullptr, 0, nullptr, nullptr, nullptr,
                                   fileSystem, MAX_PATH + 1) &&
           fileSystem != std::wstring_view(L"NTFS");
}

bool TryToInstall(const char* logName, CNativeInstaller::SOptions options) {
    try {
        CNativeInstaller().Install(options);
        return true;
    } catch (const CNativeInstaller::NativeInstallerException& error) {
        LOG_AS(logName, 1, L"%s", error.GetMessage());
        return false;
    }
}

}  // namespace

CBootTimeCommands::CBootTimeCommands(CWindowRef frame, SFrameActions actions)
    : frame_(frame), actions_(std::move(actions)) {}

bool CBootTimeCommands::OnCommand(int id) {
    switch (id) {
    case ID_BOOT_TIME_DISABLED:
        DoBootTimeInstallLogic(ENativeMode::Disabled);
        return true;
    case ID_BOOT_TIME_ONCE:
        DoBootTimeInstallLogic(ENativeMode::RunOnce);
        return true;
    case ID_BOOT_TIME_ALWAYS:
        DoBootTimeInstallLogic(ENativeMode::EveryBoot);
        return true;
    default:
        return false;
    }
}

std::optional<int> CBootTimeCommands::CheckedCommand() {
    if (!IsEnabled())
        return ID_BOOT_TIME_DISABLED;
    switch (static_cast<ENativeMode>(SettingsValues::GetInt(kNativeMode))) {
    case ENativeMode::RunOnce:
        return ID_BOOT_TIME_ONCE;
    case ENativeMode::EveryBoot:
        return ID_BOOT_TIME_ALWAYS;
    default:
        return std::nullopt;
    }
}

void CBootTimeCommands::DoBootTimeInstallLogic(ENativeMode mode) {
    const bool wasEnabled = IsEnabled();
    CNativeInstaller().Uninstall();

    const bool enable = mode != ENativeMode::Disabled && ConfirmSystemIsSupported();
    SettingsValues::SetInt(kNativeMode, static_cast<int>(mode));
    SettingsValues::SetBool(kEnableNativeDefrag, enable);
    const bool installed = enable && Install(mode);
    actions_.updateChecks();
    if (installed && !wasEnabled)
        OfferRestart();
}

bool CBootTimeCommands::ConfirmSystemIsSupported() const {
    const bool wrongFileSystem = IsSystemDriveOtherThanNtfs();
    if (wrongFileSystem)
        ShowMessage(frame_, IDS_BOOT_TIME_NEEDS_NTFS, IDS_BOOT_TIME_NEEDS_NTFS_CAPTION, MB_ICONWARNING);
    const bool wrongWidth = IsRunningUnderWow64();
    if (wrongWidth)
        ShowMessage(frame_, IDS_BOOT_TIME_NEEDS_64_BITS, IDS_BOOT_TIME_NEEDS_64_BITS_CAPTION, MB_ICONWARNING);
    return !wrongFileSystem && !wrongWidth;
}

bool CBootTimeCommands::Install(ENativeMode mode) const {
    if (TryToInstall("CMainFrame::DoBootTimeInstallLogic", {.runOnce = mode == ENativeMode::RunOnce}))
        return true;
    ShowMessage(frame_, IDS_BOOT_TIME_FAILED, IDS_BOOT_TIME_FAILED_CAPTION, MB_ICONERROR);
    return false;
}

void CBootTimeCommands::OfferRestart() const {
    if (AskYesOrNo(frame_, IDS_BOOT_TIME_RESTART, IDS_BOOT_TIME_RESTART_CAPTION, MB_ICONQUESTION)) {
        actions_.saveState();
        ShutdownSystem();
    }
}

int RunDebugBoot() {
    if (IsRunningUnderWow64() || IsSystemDriveOtherThanNtfs() ||
        !TryToInstall("wWinMain", {.runOnce = true, .debugLog = true})) {
        ::MessageBoxW(nullptr, L"Boot-time defrag was not enabled", L"Error", MB_ICONERROR);
        return kNotEnabled;
    }
    PersistentSettings::WriteInt(kEnableNativeDefrag.name, true);
    PersistentSettings::WriteInt(kNativeMode.name, static_cast<int>(ENativeMode::RunOnce));
    constexpr wchar_t kQuestion[] =
        L"Korvane boot-time defrag will run in debug mode during the next boot.\nWould you like to reboot now?";
    if (::MessageBoxW(nullptr, kQuestion, L"Boot-time defrag", MB_YESNO) == IDYES)
        ShutdownSystem();
    return 0;
}
