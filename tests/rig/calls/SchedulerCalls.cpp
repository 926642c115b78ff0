// Wine's Task Scheduler, with the methods that it lacks put into its tables. Adding an item leaves it empty on disk, as
// Windows does, until the program saves it. While the switch "scheduler-refuses" names one of CoCreateInstance,
// SetPriority, GetPriority, AddWorkItem, Save and Delete, that call is denied; AddWorkItem and Save only for an item
// that the program began. While the switch "scheduler-reads-new-items" is "on", an item that the program adds is held
// open, as Wine's service holds it while reading it, until the program turns to the scheduler again or has been kept
// out of the file a few times; while it is "forever", until the program turns to the scheduler again.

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

constexpr int kSavesKeptOutWhileReading = 3;

ITaskSchedulerVtbl wineScheduler;
ITaskVtbl wineTask;
// IPersistFile is declared as a class by the headers that come before ours, and its table has no name there.
using SaveMethod = HRESULT(STDMETHODCALLTYPE*)(IPersistFile*, const wchar_t*, BOOL);
constexpr size_t kSaveSlot = 6;  // after IUnknown's three, GetClassID, IsDirty and Load
SaveMethod wineSave;
HANDLE itemBeingRead = INVALID_HANDLE_VALUE;
int savesKeptOut = 0;
std::set<const void*> newItems;  // begun by the program, rather than read back, by their identities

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
    savesKeptOut = 0;
    if (itemBeingRead != INVALID_HANDLE_VALUE)
        ::CloseHandle(std::exchange(itemBeingRead, INVALID_HANDLE_VALUE));
}

std::wstring ItemPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = L"";
    ::GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\Tasks\\" + name + L".job";
}

void BeginReading(const wchar_t* name) {
    FinishReading();
    itemBeingRead = ::CreateFileW(ItemPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
}

// What every interface of one object answers for IUnknown.
const void* Identity(IUnknown* object) {
    CComPtr<IUnknown> identity;
    object->QueryInterface(IID_IUnknown, identity.PutVoid());
    return identity.Get();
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
        newItems.insert(Identity(*item));
    return result;
}

HRESULT LastError() {
    return HRESULT_FROM_WIN32(::GetLastError());
}

// Wine's service reads each new item at once, and is in the way while it does.
template <typename Call>
HRESULT WhileServiceReads(const Call& call) {
    HRESULT result;
    while ((result = call()) == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION))
        ::Sleep(1);
    return result;
}

HRESULT WINAPI Delete(ITaskScheduler* scheduler, const wchar_t* name) {
    FinishReading();
    if (Refuses(L"Delete"))
        return E_ACCESSDENIED;
    return WhileServiceReads([&] { return wineScheduler.Delete(scheduler, name); });
}

// Wine writes the whole item where Windows writes an empty one, whose contents the program's save then writes. The
// item remembers its file either way.
HRESULT EmptyItem(ITaskScheduler* scheduler, const wchar_t* name) {
    CComPtr<IUnknown> empty;
    CComPtr<IPersistFile> file;
    HRESULT result = wineScheduler.NewWorkItem(scheduler, L"empty", CLSID_CTask, IID_ITask, empty.Put());
    if (SUCCEEDED(result))
        result = empty->QueryInterface(IID_IPersistFile, file.PutVoid());
    // Wine writes a file that another item has begun only anew, and its service may be reading this one.
    if (SUCCEEDED(result))
        result = WhileServiceReads([&] { return ::DeleteFileW(ItemPath(name).c_str()) ? S_OK : LastError(); });
    if (SUCCEEDED(result))
        result = WhileServiceReads([&] { return wineSave(file.Get(), ItemPath(name).c_str(), FALSE); });
    return result;
}

HRESULT WINAPI AddWorkItem(ITaskScheduler* scheduler, const wchar_t* name, IScheduledWorkItem* item) {
    if (!IsInProgram(__builtin_return_address(0)))
        return wineScheduler.AddWorkItem(scheduler, name, item);
    if (Refuses(L"AddWorkItem") && newItems.contains(Identity(reinterpret_cast<IUnknown*>(item))))
        return E_ACCESSDENIED;
    HRESULT result = wineScheduler.AddWorkItem(scheduler, name, item);
    if (SUCCEEDED(result))
        result = EmptyItem(scheduler, name);
    if (SUCCEEDED(result) && Switch(L"scheduler-reads-new-items"))
        BeginReading(name);
    return result;
}

// The program's own saves are those that the service's reading keeps out of the file.
HRESULT WINAPI SaveItem(IPersistFile* file, const wchar_t* path, BOOL remember) {
    if (!IsInProgram(__builtin_return_address(0)))
        return wineSave(file, path, remember);
    if (Refuses(L"Save") && newItems.contains(Identity(file)))
        return E_ACCESSDENIED;
    const HRESULT result = wineSave(file, path, remember);
    if (result == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) && Switch(L"scheduler-reads-new-items") == L"on" &&
        ++savesKeptOut == kSavesKeptOutWhileReading)
        FinishReading();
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

void CompleteFiles(IPersistFile* file) {
    const auto& slot = reinterpret_cast<const SaveMethod&>((*reinterpret_cast<void***>(file))[kSaveSlot]);
    wineSave = slot;
    Replace(slot, SaveMethod{SaveItem});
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
    CComPtr<IPersistFile> file;
    if (FAILED(wineScheduler.NewWorkItem(scheduler, L"sample", CLSID_CTask, IID_ITask, sample.Put())))
        return;
    CompleteTasks(*reinterpret_cast<ITask*>(sample.Get())->lpVtbl);
    if (SUCCEEDED(sample->QueryInterface(IID_IPersistFile, file.PutVoid())))
        CompleteFiles(file.Get());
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
