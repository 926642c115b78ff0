#pragma once

#include <windows.h>
#include <mstask.h>

#include <optional>
#include <string>

// One work item of the Task Scheduler.
struct STaskData {
    bool enabled = false;  // the item exists, or is meant to
    std::wstring name;
    std::wstring application;
    std::wstring parameters;
    std::wstring workingDirectory;
    std::wstring comment;
    std::wstring creator;
    std::wstring accountName;
    std::wstring password;  // empty for none; it can't be read back
    DWORD flags = 0;
    WORD idleMinutes = 0;
    WORD deadlineMinutes = 0;
    DWORD maxRunTime = 0;  // in milliseconds
    DWORD priority = 0;
    TASK_TRIGGER trigger{.cbTriggerSize = sizeof(TASK_TRIGGER)};
    bool replace = false;  // saving may replace an item of the same name
};

std::wstring GetScheduledTaskName(wchar_t driveLetter);

// These need COM on the calling thread, and throw CAtlException when the Task Scheduler can't be reached.

// False when the item exists and may not be replaced. A failure is thrown, and leaves the earlier item in place.
bool SaveScheduledTask(const STaskData& data);

// Empty when there is no such item. One that can't be read whole is thrown as a failure.
std::optional<STaskData> LoadScheduledTask(const std::wstring& name);

// S_OK when the item was deleted, S_FALSE when there was none, else why it is still there.
[[nodiscard]] HRESULT DeleteScheduledTask(const std::wstring& name);
