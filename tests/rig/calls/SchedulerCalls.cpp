// Wine's Task Scheduler, with the methods that it lacks put into its tables. While the switch "scheduler-refuses" names
// one of CoCreateInstance, SetPriority, GetPriority, Save (the writing of a new item) and Delete, that call is denied.
// While the switch "scheduler-reads-new-items" is set, an item that the program adds is held open as Wine's service
// holds it while reading it, until the program turns to the scheduler again.

#include <windows.h>

#define CINTERFACE
#include <mstask.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "WinKit/ComPtr.h"
#include "tests/rig/StandIn.h"

namespace Rig {
namespace {

ITaskSchedulerVtbl wineScheduler;
ITaskVtbl wineTask;
HANDLE itemBeingRead = INVALID_HANDLE_VALUE;
std::set<const void*> newItems;  // begun by the program, rather than read back

// Kept as the item's private data, which Wine does save.
struct SExtras {
    WORD idleMinutes = 10;
    WORD deadlineMinutes = 60;
    DWORD priority = NORMAL_PRIORITY_CLASS;
};

bool Refuses(const wchar_t* call) {
    return Switch(L"scheduler-refuses") == call;
}

void FinishReading() {
    if (itemBeingRead != INVALID_HANDLE_VALUE)
        ::CloseHandle(std::exchange(itemBeingRead, INVALID_HANDLE_VALUE));
}

// Wine calls its own methods through the same tables.
bool IsInProgram(const void* caller) {
    MEMORY_BASIC_INFORMATION memory{};
    ::VirtualQuery(caller, &memory, sizeof memory);
    return memory.AllocationBase == ::GetModuleHandleW(nullptr);
}

template <typename Method>
void Replace(const Method& slot, Method method) {
    auto* writable = const_cast<Method*>(&slot);
    DWORD protection = 0;
    ::VirtualProtect(writable, sizeof slot, PAGE_READWRITE, &protection);
    *writable = method;
}

SExtras ReadExtras(ITask* task) {
    SExtras extras;
    WORD size = 0;
    BYTE* data = nullptr;
    if (SUCCEEDED(wineTask.GetWorkItemData(task, &size, &data)) && size == sizeof extras)
        std::memcpy(&extras, data, size);
    ::CoTaskMemFree(data);
    return extras;
}

HRESULT WriteExtras(ITask* task, SExtras extras) {
    return wineTask.SetWorkItemData(task, sizeof extras, reinterpret_cast<BYTE*>(&extras));
}

HRESULT WINAPI SetIdleWait(ITask* task, WORD idleMinutes, WORD deadlineMinutes) {
    return WriteExtras(task, {idleMinutes, deadlineMinutes, ReadExtras(task).priority});
}

HRESULT WINAPI GetIdleWait(ITask* task, WORD* idleMinutes, WORD* deadlineMinutes) {
    const SExtras extras = ReadExtras(task);
    *idleMinutes = extras.idleMinutes;
    *deadlineMinutes = extras.deadlineMinutes;
    return S_OK;
}

HRESULT WINAPI SetTaskPriority(ITask* task, DWORD priority) {
    const SExtras extras = ReadExtras(task);
    return Refuses(L"SetPriority") ? E_ACCESSDENIED
                                   : WriteExtras(task, {extras.idleMinutes, extras.deadlineMinutes, priority});
}

HRESULT WINAPI GetTaskPriority(ITask* task, DWORD* priority) {
    *priority = ReadExtras(task).priority;
    return Refuses(L"GetPriority") ? E_ACCESSDENIED : S_OK;
}

// Wine forgets the account when it saves; the empty name is the system's.
HRESULT WINAPI GetAccountInformation(ITask* task, wchar_t** name) {
    if (FAILED(wineTask.GetAccountInformation(task, name))) {
        *name = static_cast<wchar_t*>(::CoTaskMemAlloc(sizeof(wchar_t)));
        **name = L'\0';
    }
    return S_OK;
}

// Windows begins no item under a name that is in use.
HRESULT WINAPI NewWorkItem(ITaskScheduler* scheduler, const wchar_t* name, REFCLSID classId, REFIID interfaceId,
                           IUnknown** item) {
    FinishReading();
    CComPtr<IUnknown> existing;
    if (IsInProgram(__builtin_return_address(0)) &&
        SUCCEEDED(wineScheduler.Activate(scheduler, name, IID_ITask, existing.Put())))
        return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    const HRESULT result = wineScheduler.NewWorkItem(scheduler, name, classId, interfaceId, item);
    if (SUCCEEDED(result) && IsInProgram(__builtin_return_address(0)))
        newItems.insert(*item);
    return result;
}

// Wine's service reads each new item at once, and is in the way while it does.
HRESULT WINAPI Delete(ITaskScheduler* scheduler, const wchar_t* name) {
    FinishReading();
    if (Refuses(L"Delete"))
        return E_ACCESSDENIED;
    HRESULT result;
    while ((result = wineScheduler.Delete(scheduler, name)) == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION))
        ::Sleep(1);
    return result;
}

HRESULT WINAPI AddWorkItem(ITaskScheduler* scheduler, const wchar_t* name, IScheduledWorkItem* item) {
    if (IsInProgram(__builtin_return_address(0)) && Refuses(L"Save") && newItems.contains(item))
        return E_ACCESSDENIED;
    const HRESULT result = wineScheduler.AddWorkItem(scheduler, name, item);
    if (SUCCEEDED(result) && Switch(L"scheduler-reads-new-items")) {
        wchar_t folder[MAX_PATH] = L"";
        ::GetWindowsDirectoryW(folder, MAX_PATH);
        const std::wstring path = std::wstring(folder) + L"\\Tasks\\" + name + L".job";
        itemBeingRead = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    }
    return result;
}

void CompleteTasks(const ITaskVtbl& table) {
    wineTask = table;
    Replace(table.SetIdleWait, SetIdleWait);
    Replace(table.GetIdleWait, GetIdleWait);
    Replace(table.SetPriority, SetTaskPriority);
    Replace(table.GetPriority, GetTaskPriority);
    Replace(table.GetAccountInformation, GetAccountInformation);
}

void CompleteScheduler(ITaskScheduler* scheduler) {
    const ITaskSchedulerVtbl& table = *scheduler->lpVtbl;
    if (table.Delete == Delete)
        return;
    wineScheduler = table;
    Replace(table.NewWorkItem, NewWorkItem);
    Replace(table.AddWorkItem, AddWorkItem);
    Replace(table.Delete, Delete);

    CComPtr<IUnknown> sample;
    if (SUCCEEDED(wineScheduler.NewWorkItem(scheduler, L"sample", CLSID_CTask, IID_ITask, sample.Put())))
        CompleteTasks(*reinterpret_cast<ITask*>(sample.Get())->lpVtbl);
}

}  // namespace

STAND_IN(HRESULT, CoCreateInstance,
         (const CLSID* classId, IUnknown* outer, DWORD context, const IID* interfaceId, void** object)) {
    const bool isScheduler = *classId == CLSID_CTaskScheduler;
    if (isScheduler)
        FinishReading();
    if (isScheduler && Refuses(L"CoCreateInstance"))
        return E_ACCESSDENIED;
    const HRESULT result = ::CoCreateInstance(*classId, outer, context, *interfaceId, object);
    if (isScheduler && SUCCEEDED(result))
        CompleteScheduler(static_cast<ITaskScheduler*>(*object));
    return result;
}

}  // namespace Rig
