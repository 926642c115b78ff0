#include "KorvaneGUI/options/schedule/TaskSchedule.h"

#include <iterator>
#include <ranges>
#include <set>
#include <utility>

#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/VolumeUtils.h"
#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "WinKit/Module.h"

namespace {

constexpr WORD kYearsUntilEnd = 20;
constexpr WORD kAllMonths = 0x0FFF;
constexpr WORD kIdleMinutes = 1;
constexpr WORD kIdleDeadlineMinutes = 60;

std::set<wchar_t> ListVolumes(const CVolumeNavigator& navigator, const char* operation) {
    std::set<wchar_t> letters;
    for (const auto& [letter, volume] : navigator.GetVolumes()) {
        if (IsFloppyDrive(letter, volume->GetProperties().driveType)) {
            LOG_AS(operation, 1, L"Volume %c is a floppy. Removing from the list.", letter);
        } else {
            LOG_AS(operation, 1, L"Volume %c is not a floppy", letter);
            letters.insert(letter);
        }
    }
    return letters;
}

TASK_TRIGGER OnceNow() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return {.cbTriggerSize = sizeof(TASK_TRIGGER),
            .wBeginYear = now.wYear,
            .wBeginMonth = now.wMonth,
            .wBeginDay = now.wDay,
            .wEndYear = static_cast<WORD>(now.wYear + kYearsUntilEnd),
            .wEndMonth = now.wMonth,
            .wEndDay = now.wDay,
            .wStartHour = now.wHour,
            .wStartMinute = now.wMinute,
            .TriggerType = TASK_TIME_TRIGGER_ONCE};
}

// 0 is Sunday.
int BeginWeekday(const TASK_TRIGGER& trigger) {
    SYSTEMTIME date{.wYear = trigger.wBeginYear, .wMonth = trigger.wBeginMonth, .wDay = trigger.wBeginDay};
    FILETIME time{};
    ::SystemTimeToFileTime(&date, &time);
    ::FileTimeToSystemTime(&time, &date);
    return date.wDayOfWeek;
}

bool WriteWorkItem(wchar_t letter, const TASK_TRIGGER& trigger) try {
    return SaveScheduledTask({.name = GetScheduledTaskName(letter),
                              .application = GetModuleDirectory() + L"kr.exe",
                              .parameters = Format(L"%c: /ts", letter),
                              .comment = L"Scheduled defragmentation",
                              .flags = TASK_FLAG_RUN_ONLY_IF_LOGGED_ON,
                              .idleMinutes = kIdleMinutes,
                              .deadlineMinutes = kIdleDeadlineMinutes,
                              .maxRunTime = INFINITE,
                              .priority = NORMAL_PRIORITY_CLASS,
                              .trigger = trigger,
                              .replace = true});
} catch (const CAtlException& error) {
    LOG_AS("CTaskSchedule::SaveTasks", 1, L"AddTask Error. HRESULT: %d", error.Result());
    return false;
}

bool RemoveWorkItem(wchar_t letter) try {
    ThrowIfFailed(DeleteScheduledTask(GetScheduledTaskName(letter)));
    return true;
} catch (const CAtlException& error) {
    LOG_AS("CTaskSchedule::SaveTasks", 1, L"DeleteTask Error. HRESULT: %d", error.Result());
    return false;
}

}  // namespace

CTaskSchedule::CTaskSchedule(std::shared_ptr<CVolumeNavigator> navigator) : navigator_(std::move(navigator)) {}

void CTaskSchedule::RefreshVolumesData() {
    if (!navigator_) {
        LOG(1, L"volumeNavigator == NULL");
        return;
    }
    LOG(1, L"VolumesMap size = %d", static_cast<int>(navigator_->GetVolumes().size()));
    const auto letters = ListVolumes(*navigator_, __PRETTY_FUNCTION__);

    selected_ = nullptr;
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        LOG(1, L"Setting task to false");
        if (letters.contains(entry->first)) {
            ++entry;
        } else {
            LOG(3, L"Removing non-up-to-date volumes entry: %c", entry->first);
            entry = entries_.erase(entry);
        }
    }
    for (const wchar_t letter : letters) {
        if (entries_.try_emplace(letter, STaskData{.trigger = OnceNow()}).second)
            LOG(1, L"Adding empty task");
    }
}

void CTaskSchedule::LoadTasks() {
    LOG(3, L"Loading tasks data from the Task Schedule");
    if (!navigator_)
        return;
    for (const wchar_t letter : ListVolumes(*navigator_, __PRETTY_FUNCTION__)) {
        try {
            if (auto task = LoadScheduledTask(GetScheduledTaskName(letter)))
                entries_[letter] = std::move(*task);
        } catch (const CAtlException& error) {
            LOG(1, L"Error occured while getting task data from Task Scheduler. HRESULT: %d", error.Result());
        }
    }
}

bool CTaskSchedule::SaveTasks() const {
    LOG(3, L"Saving tasks data to the Task Schedule");
    bool allRemoved = true;
    for (const auto& [letter, entry] : entries_) {
        if (!entry.enabled)
            allRemoved &= RemoveWorkItem(letter);
        else if (!WriteWorkItem(letter, entry.trigger))
            return false;
    }
    return allRemoved;
}

bool CTaskSchedule::SelectTask(int index) {
    if (!CheckIndex(index, __PRETTY_FUNCTION__))
        return false;
    selected_ = &entries_.at(LetterAt(index));
    return true;
}

std::wstring CTaskSchedule::GetTaskString(int index) const {
    if (!CheckIndex(index, __PRETTY_FUNCTION__))
        return {};
    const wchar_t letter = LetterAt(index);
    // The drive may have been removed since the entries were made.
    const auto volume = navigator_->GetVolume(letter);
    return volume ? VolumeUtils::GetVolumeDisplayName(volume->GetProperties()) : Format(L"(%c:)", letter);
}

wchar_t CTaskSchedule::GetTaskVolumeId(int index) const {
    return CheckIndex(index, __PRETTY_FUNCTION__) ? LetterAt(index) : L' ';
}

int CTaskSchedule::GetSystemVolumeIndex() const {
    for (int index = 0; const wchar_t letter : std::views::keys(entries_)) {
        if (const auto volume = navigator_->GetVolume(letter); volume && volume->IsSystemVolume())
            return index;
        ++index;
    }
    return -1;
}

bool CTaskSchedule::IsEnabled() const {
    return selected_ && selected_->enabled;
}

void CTaskSchedule::SetEnabled(bool enabled) {
    if (selected_)
        selected_->enabled = enabled;
}

TASK_TRIGGER_TYPE CTaskSchedule::GetTriggerType() const {
    return selected_ ? selected_->trigger.TriggerType : TASK_TIME_TRIGGER_ONCE;
}

void CTaskSchedule::SetTriggerType(TASK_TRIGGER_TYPE type) {
    if (!selected_)
        return;
    selected_->trigger.TriggerType = type;
    ApplyTriggerRules();
}

SYSTEMTIME CTaskSchedule::GetTrigger() const {
    if (!selected_)
        return {};
    const TASK_TRIGGER& trigger = selected_->trigger;
    return {.wYear = trigger.wBeginYear,
            .wMonth = trigger.wBeginMonth,
            .wDay = trigger.wBeginDay,
            .wHour = trigger.wStartHour,
            .wMinute = trigger.wStartMinute};
}

void CTaskSchedule::SetTrigger(const SYSTEMTIME& start) {
    if (!selected_)
        return;
    TASK_TRIGGER& trigger = selected_->trigger;
    trigger.wBeginYear = start.wYear;
    trigger.wBeginMonth = start.wMonth;
    trigger.wBeginDay = start.wDay;
    trigger.wStartHour = start.wHour;
    trigger.wStartMinute = start.wMinute;
    ApplyTriggerRules();
}

bool CTaskSchedule::CheckIndex(int index, const char* operation) const {
    if (index < 0)
        LOG_AS(operation, 3, L"Index value is negative");
    else if (index >= std::ssize(entries_))
        LOG_AS(operation, 3, L"Index value: %d is too large", index);
    else
        return true;
    return false;
}

wchar_t CTaskSchedule::LetterAt(int index) const {
    return std::next(entries_.begin(), index)->first;
}

// A schedule recurs on the weekday, or the day of the month, on which it begins.
void CTaskSchedule::ApplyTriggerRules() {
    TASK_TRIGGER& trigger = selected_->trigger;
    switch (trigger.TriggerType) {
    case TASK_TIME_TRIGGER_DAILY:
        trigger.Type.Daily = {.DaysInterval = 1};
        break;
    case TASK_TIME_TRIGGER_WEEKLY:
        trigger.Type.Weekly = {.WeeksInterval = 1, .rgfDaysOfTheWeek = static_cast<WORD>(1 << BeginWeekday(trigger))};
        break;
    case TASK_TIME_TRIGGER_MONTHLYDATE:
        trigger.Type.MonthlyDate = {.rgfDays = 1u << (trigger.wBeginDay - 1), .rgfMonths = kAllMonths};
        break;
    default:
        break;
    }
}
