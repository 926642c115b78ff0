#include "KorvaneGUI/shell/frame/ProcessPriority.h"

#include <windows.h>

#include <algorithm>

#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/Log.h"

namespace {

struct SPriority {
    int command;
    DWORD priorityClass;
};

constexpr SPriority kPriorities[] = {
    {ID_PRIORITY_NORMAL, NORMAL_PRIORITY_CLASS},
    {ID_PRIORITY_BACKGROUND, IDLE_PRIORITY_CLASS},
};

}  // namespace

void ChangePriority(int command) {
    constexpr const char* kLogFunction = "CMainFrame::OnChangePriority";
    const auto priority = std::ranges::find(kPriorities, command, &SPriority::command);
    if (priority == std::end(kPriorities))
        return;
    SettingsValues::SetInt(SettingsKeys::kPriority, command);
    if (::SetPriorityClass(::GetCurrentProcess(), priority->priorityClass))
        LOG(1, L"SetPriorityClass(0x%08x) succeeded.", priority->priorityClass);
    else
        LOG(1, L"SetPriorityClass(0x%08x) failed with error code 0x%08x.", priority->priorityClass, LastErrorResult());
}

int CurrentPriorityCommand() {
    const DWORD priorityClass = ::GetPriorityClass(::GetCurrentProcess());
    const auto priority = std::ranges::find(kPriorities, priorityClass, &SPriority::priorityClass);
    return priority == std::end(kPriorities) ? 0 : priority->command;
}
