#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "KorvaneLib/Public/Common/system/ScheduledTask.h"

class CVolumeNavigator;

// The schedule of every drive that can have one, in the order of their letters. Only SaveTasks changes anything in the
// Task Scheduler. The calling thread must have initialised COM.
class CTaskSchedule {
public:
    explicit CTaskSchedule(std::shared_ptr<CVolumeNavigator> navigator);

    // A new drive's entry is disabled, and set to run once, now.
    void RefreshVolumesData();
    void LoadTasks();
    // Enabled entries become work items and the others lose theirs. A failed write leaves the later ones untouched.
    bool SaveTasks() const;

    // A bad index gives false, an empty text and a blank.
    bool SelectTask(int index);
    std::wstring GetTaskString(int index) const;
    wchar_t GetTaskVolumeId(int index) const;
    // -1 when the system's volume has no entry.
    int GetSystemVolumeIndex() const;

    // Of the selected entry. Without one, nothing is set and all reads as zero.
    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    TASK_TRIGGER_TYPE GetTriggerType() const;
    void SetTriggerType(TASK_TRIGGER_TYPE type);
    // The start, in local time and whole minutes.
    SYSTEMTIME GetTrigger() const;
    void SetTrigger(const SYSTEMTIME& start);

private:
    bool CheckIndex(int index, const char* operation) const;
    wchar_t LetterAt(int index) const;
    void ApplyTriggerRules();

    const std::shared_ptr<CVolumeNavigator> navigator_;
    std::map<wchar_t, STaskData> entries_;
    STaskData* selected_ = nullptr;
};
