#include "KorvaneGUI/shell/frame/MainMenu.h"

#include "KorvaneGUI/boottime/BootTimeCommands.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/frame/ProcessPriority.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ui/Menu.h"

namespace {

// A submenu has no command, and is found by its place.
struct SSubmenu {
    int barPosition;
    int position;
    int textId;
};

constexpr int kBarTexts[] = {IDS_MENU_ACTION, IDS_MENU_SETTINGS, IDS_MENU_HELP};
constexpr SSubmenu kAdvancedMenu{0, 7, IDS_MENU_ADVANCED};
constexpr SSubmenu kBootTimeMenu{1, 3, IDS_MENU_BOOT_TIME};
constexpr SSubmenu kPriorityMenu{1, 4, IDS_MENU_PRIORITY};

constexpr struct {
    int command;
    int textId;
} kItems[] = {
    {ID_DRIVE_ANALYZE, IDS_MENU_ANALYZE_DRIVE},
    {ID_DRIVE_DEFRAG, IDS_MENU_DEFRAG_DRIVE},
    {ID_DRIVE_QUICK_DEFRAG, IDS_MENU_QUICK_DEFRAG_DRIVE},
    {ID_DEFRAG_FOLDER, IDS_MENU_DEFRAG_FOLDER},
    {ID_DEFRAG_FILE, IDS_MENU_DEFRAG_FILE},
    {ID_DRIVE_VERIFY, IDS_MENU_VERIFY_DRIVE},
    {ID_DRIVE_DEFRAG_FREE_SPACE, IDS_MENU_DEFRAG_FREE_SPACE},
    {ID_DRIVE_DEFRAG_FREE_SPACE_FRAGMENTING, IDS_MENU_DEFRAG_FREE_SPACE_FRAGMENTING},
    {ID_EXIT, IDS_MENU_EXIT},
    {ID_OPTIONS, IDS_MENU_OPTIONS},
    {ID_DRIVE_MAP_SETTINGS, IDS_MENU_DRIVE_MAP},
    {ID_BOOT_TIME_DISABLED, IDS_MENU_BOOT_TIME_DISABLED},
    {ID_BOOT_TIME_ONCE, IDS_MENU_BOOT_TIME_ONCE},
    {ID_BOOT_TIME_ALWAYS, IDS_MENU_BOOT_TIME_ALWAYS},
    {ID_PRIORITY_NORMAL, IDS_MENU_PRIORITY_NORMAL},
    {ID_PRIORITY_BACKGROUND, IDS_MENU_PRIORITY_BACKGROUND},
    {ID_SHUTDOWN_AFTER_DEFRAG, IDS_MENU_SHUTDOWN_AFTER_DEFRAG},
    {ID_DRIVE_MAP_LEGEND, IDS_MENU_LEGEND},
    {ID_ABOUT, IDS_MENU_ABOUT},
};

void SetCommandText(HMENU bar, int command, std::wstring text) {
    const MENUITEMINFOW item{.cbSize = sizeof item, .fMask = MIIM_STRING, .dwTypeData = text.data()};
    ::SetMenuItemInfoW(bar, command, FALSE, &item);
}

void EnableSubmenu(HMENU bar, const SSubmenu& submenu, bool enabled) {
    ::EnableMenuItem(::GetSubMenu(bar, submenu.barPosition), submenu.position,
                     MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

bool IsCommandEnabled(int command, const SCommandSituation& situation) {
    switch (command) {
    case ID_DRIVE_ANALYZE:
        return !situation.taskRunning && !situation.severalDrivesSelected;
    case ID_DRIVE_DEFRAG:
    case ID_DRIVE_QUICK_DEFRAG:
    case ID_DEFRAG_FOLDER:
    case ID_DEFRAG_FILE:
    case ID_DRIVE_VERIFY:
    case ID_DRIVE_DEFRAG_FREE_SPACE:
    case ID_DRIVE_DEFRAG_FREE_SPACE_FRAGMENTING:
        return !situation.taskRunning;
    case ID_BOOT_TIME_DISABLED:
    case ID_BOOT_TIME_ONCE:
    case ID_BOOT_TIME_ALWAYS:
        return !situation.portable;
    default:
        return true;
    }
}

void CMainMenu::Attach(CWindowRef frame) {
    frame_ = frame;
    situation_.portable = SettingsValues::GetBool(SettingsKeys::kForceUseOfIniFile);
    UpdateEnabling();
    UpdateMenuTexts();
}

void CMainMenu::UpdateMenuTexts() const {
    for (int position = 0; const int textId : kBarTexts)
        SetMenuItemText(Bar(), position++, LoadText(textId));
    for (const SSubmenu& submenu : {kAdvancedMenu, kBootTimeMenu, kPriorityMenu})
        SetMenuItemText(::GetSubMenu(Bar(), submenu.barPosition), submenu.position, LoadText(submenu.textId));
    for (const auto& [command, textId] : kItems)
        SetCommandText(Bar(), command, LoadText(textId));
    UpdateChecks();
    ::DrawMenuBar(frame_);
}

void CMainMenu::UpdateChecks() const {
    CCommandStates states;
    states.Check(ID_SHUTDOWN_AFTER_DEFRAG, SettingsValues::GetBool(SettingsKeys::kShutdownAfterDefrag));
    for (const int command : {ID_PRIORITY_NORMAL, ID_PRIORITY_BACKGROUND})
        states.Check(command, command == CurrentPriorityCommand());
    const std::optional<int> bootTimeCommand = CBootTimeCommands::CheckedCommand();
    for (const int command : {ID_BOOT_TIME_DISABLED, ID_BOOT_TIME_ONCE, ID_BOOT_TIME_ALWAYS})
        states.Check(command, command == bootTimeCommand);
    states.ApplyTo(Bar());
}

void CMainMenu::SetTaskRunning(bool running) {
    situation_.taskRunning = running;
    UpdateEnabling();
}

void CMainMenu::SetSeveralDrivesSelected(bool several) {
    situation_.severalDrivesSelected = several;
    UpdateEnabling();
}

void CMainMenu::UpdateEnabling() const {
    CCommandStates states;
    for (const auto& item : kItems)
        states.Enable(item.command, IsCommandEnabled(item.command, situation_));
    states.ApplyTo(Bar());
    EnableSubmenu(Bar(), kAdvancedMenu, !situation_.severalDrivesSelected);
    EnableSubmenu(Bar(), kBootTimeMenu, !situation_.portable);
}
