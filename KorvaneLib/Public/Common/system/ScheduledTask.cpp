#include "KorvaneLib/Public/Common/system/ScheduledTask.h"

#include "WinKit/ComPtr.h"
#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "WinKit/ScopeExit.h"

namespace {

constexpr HRESULT kFileInUse = HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
constexpr DWORD kSaveWaitMilliseconds = 5000;
constexpr DWORD kSaveRetryMilliseconds = 20;

CComPtr<ITaskScheduler> CreateScheduler() {
    CComPtr<ITaskScheduler> scheduler;
    ThrowIfFailed(scheduler.Create(CLSID_CTaskScheduler, IID_ITaskScheduler));
    return scheduler;
}

IUnknown** PutUnknown(CComPtr<ITask>& task) {
    return reinterpret_cast<IUnknown**>(task.Put());
}

CComPtr<ITask> Activate(ITaskScheduler& scheduler, const std::wstring& name) {
    CComPtr<ITask> task;
    if (FAILED(scheduler.Activate(name.c_str(), IID_ITask, PutUnknown(task))))
        return {};
    return task;
}

void Fill(ITask& task, const STaskData& data) {
    ThrowIfFailed(task.SetApplicationName(data.application.c_str()));
    ThrowIfFailed(task.SetParameters(data.parameters.c_str()));
    ThrowIfFailed(task.SetComment(data.comment.c_str()));
    ThrowIfFailed(task.SetCreator(data.creator.c_str()));
    ThrowIfFailed(
        task.SetAccountInformation(data.accountName.c_str(), data.password.empty() ? nullptr : data.password.c_str()));
    ThrowIfFailed(task.SetFlags(data.flags));
    ThrowIfFailed(task.SetIdleWait(data.idleMinutes, data.deadlineMinutes));
    ThrowIfFailed(task.SetMaxRunTime(data.maxRunTime));
    ThrowIfFailed(task.SetPriority(data.priority));
    ThrowIfFailed(task.SetWorkingDirectory(data.workingDirectory.c_str()));

    WORD index = 0;
    CComPtr<ITaskTrigger> trigger;
    TASK_TRIGGER schedule = data.trigger;
    ThrowIfFailed(task.CreateTrigger(&index, trigger.Put()));
    ThrowIfFailed(trigger->SetTrigger(&schedule));
}

// An item in memory alone. The scheduler refuses to begin one under a name in use, so it gets its own when it is added.
CComPtr<ITask> Draft(ITaskScheduler& scheduler, const STaskData& data) {
    CComPtr<ITask> task;
    ThrowIfFailed(scheduler.NewWorkItem((data.name + L" (draft)").c_str(), CLSID_CTask, IID_ITask, PutUnknown(task)));
    Fill(*task.Get(), data);
    return task;
}

// Adding an item writes it empty; this writes what it holds. The scheduler's service reads a new item as soon as it
// is added, and keeps others out of its file while it does, so a file in use is waited for a while.
HRESULT SaveContents(ITask& task) {
    CComPtr<IPersistFile> file;
    ThrowIfFailed(task.QueryInterface(IID_IPersistFile, file.PutVoid()));
    const DWORD start = ::GetTickCount();
    HRESULT saved;
    while ((saved = file->Save(nullptr, FALSE)) == kFileInUse && ::GetTickCount() - start < kSaveWaitMilliseconds)
        ::Sleep(kSaveRetryMilliseconds);
    return saved;
}

HRESULT AddAndSave(ITaskScheduler& scheduler, const wchar_t* name, ITask& task) {
    const HRESULT added = scheduler.AddWorkItem(name, &task);
    return SUCCEEDED(added) ? SaveContents(task) : added;
}

std::wstring ReadText(ITask& task, HRESULT (STDMETHODCALLTYPE ITask::*getter)(LPWSTR*)) {
    wchar_t* text = nullptr;
    ThrowIfFailed((task.*getter)(&text));
    const ScopeExit release{[&] { ::CoTaskMemFree(text); }};
    return text ? text : L"";
}

STaskData Read(ITask& task, const std::wstring& name) {
    STaskData data{.enabled = true,
                   .name = name,
                   .application = ReadText(task, &ITask::GetApplicationName),
                   .parameters = ReadText(task, &ITask::GetParameters),
                   .workingDirectory = ReadText(task, &ITask::GetWorkingDirectory),
                   .comment = ReadText(task, &ITask::GetComment),
                   .creator = ReadText(task, &ITask::GetCreator),
                   .accountName = ReadText(task, &ITask::GetAccountInformation)};
    ThrowIfFailed(task.GetFlags(&data.flags));
    ThrowIfFailed(task.GetIdleWait(&data.idleMinutes, &data.deadlineMinutes));
    ThrowIfFailed(task.GetMaxRunTime(&data.maxRunTime));
    ThrowIfFailed(task.GetPriority(&data.priority));

    CComPtr<ITaskTrigger> trigger;
    ThrowIfFailed(task.GetTrigger(0, trigger.Put()));
    ThrowIfFailed(trigger->GetTrigger(&data.trigger));
    return data;
}

}  // namespace

std::wstring GetScheduledTaskName(wchar_t driveLetter) {
    return Format(L"Korvane Volume %c Task", driveLetter);
}

bool SaveScheduledTask(const STaskData& data) {
    const auto scheduler = CreateScheduler();
    const auto previous = Activate(*scheduler.Get(), data.name);
    if (previous && !data.replace)
        return false;
    const auto task = Draft(*scheduler.Get(), data);

    const wchar_t* name = data.name.c_str();
    if (data.replace)
        scheduler->Delete(name);
    const HRESULT saved = AddAndSave(*scheduler.Get(), name, *task.Get());
    // The earlier item is still there, and must not be taken for a half-made one; nor must the new one while the
    // service holds it, as it is being read.
    ThrowIf(saved == HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) || saved == kFileInUse, saved);

    if (FAILED(saved)) {
        // What was half written goes, and the earlier item comes back.
        scheduler->Delete(name);
        if (previous)
            AddAndSave(*scheduler.Get(), name, *previous.Get());
        ThrowIfFailed(saved);
    }
    return true;
}

std::optional<STaskData> LoadScheduledTask(const std::wstring& name) {
    const auto scheduler = CreateScheduler();
    const auto task = Activate(*scheduler.Get(), name);
    return task ? std::optional{Read(*task.Get(), name)} : std::nullopt;
}

HRESULT DeleteScheduledTask(const std::wstring& name) {
    const HRESULT result = CreateScheduler()->Delete(name.c_str());
    const bool missing =
        result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    return missing ? S_FALSE : result;
}
