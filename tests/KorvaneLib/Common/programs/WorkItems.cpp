// WorkItems (add | replace | show | delete) LETTER [PARAMETERS]: works on a drive's work item and prints the outcome.

#include <string>

#include "KorvaneLib/Public/Common/system/ScheduledTask.h"
#include "WinKit/Console.h"
#include "WinKit/Error.h"
#include "WinKit/Format.h"

namespace {

STaskData Sample(const std::wstring& name, const wchar_t* parameters, bool replace) {
    return {.name = name,
            .application = L"C:\\Korvane\\kr.exe",
            .parameters = parameters,
            .workingDirectory = L"C:\\Korvane",
            .comment = L"a comment",
            .creator = L"a creator",
            .flags = TASK_FLAG_RUN_ONLY_IF_LOGGED_ON,
            .idleMinutes = 2,
            .deadlineMinutes = 30,
            .maxRunTime = 5000,
            .priority = IDLE_PRIORITY_CLASS,
            .trigger = {.cbTriggerSize = sizeof(TASK_TRIGGER),
                        .wBeginYear = 2090,
                        .wBeginMonth = 3,
                        .wBeginDay = 4,
                        .wStartHour = 5,
                        .wStartMinute = 6,
                        .TriggerType = TASK_TIME_TRIGGER_DAILY,
                        .Type = {.Daily = {7}}},
            .replace = replace};
}

std::wstring Recurrence(const TASK_TRIGGER& trigger) {
    const auto& [weeks, weekdays] = trigger.Type.Weekly;
    const auto& [days, months] = trigger.Type.MonthlyDate;
    switch (trigger.TriggerType) {
    case TASK_TIME_TRIGGER_DAILY:
        return Format(L"every %d", trigger.Type.Daily.DaysInterval);
    case TASK_TIME_TRIGGER_WEEKLY:
        return Format(L"every %d on 0x%x", weeks, weekdays);
    case TASK_TIME_TRIGGER_MONTHLYDATE:
        return Format(L"on 0x%x of 0x%x", days, months);
    default:
        return L"once";
    }
}

void Show(const STaskData& task) {
    const TASK_TRIGGER& trigger = task.trigger;
    Print(L"%s|%s|%s|%s|%s|%s|flags 0x%x|idle %d %d|limit %u|priority 0x%x|type %d from %d-%02d-%02d %02d:%02d %s\n",
          task.name, task.application, task.parameters, task.workingDirectory, task.comment, task.creator, task.flags,
          task.idleMinutes, task.deadlineMinutes, task.maxRunTime, task.priority, trigger.TriggerType,
          trigger.wBeginYear, trigger.wBeginMonth, trigger.wBeginDay, trigger.wStartHour, trigger.wStartMinute,
          Recurrence(trigger));
}

}  // namespace

int wmain(int, wchar_t** arguments) try {
    ::CoInitialize(nullptr);
    const std::wstring command = arguments[1];
    const std::wstring name = GetScheduledTaskName(arguments[2][0]);
    if (command == L"delete")
        Print(L"0x%x\n", DeleteScheduledTask(name));
    else if (command != L"show")
        Print(SaveScheduledTask(Sample(name, arguments[3], command == L"replace")) ? L"saved\n" : L"kept\n");
    else if (const auto task = LoadScheduledTask(name))
        Show(*task);
    return 0;
} catch (const CAtlException& error) {
    Print(L"thrown 0x%x\n", error.Result());
    return 1;
}
