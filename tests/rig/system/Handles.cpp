#include "tests/rig/system/Handles.h"

#include <unordered_map>

namespace Rig {
namespace {

constexpr UINT_PTR kFirstHandle = 0x4000'0000;
constexpr UINT_PTR kHandleRange = 0x3000'0000;
constexpr UINT_PTR kHandleStep = 4;

struct SHandleTable {
    CCriticalSection lock;
    std::unordered_map<HANDLE, std::shared_ptr<CObject>> objects;
    UINT_PTR issued = 0;
};

// Never destroyed, since programs close their handles while they exit.
SHandleTable& Table() {
    static SHandleTable& table = *new SHandleTable;
    return table;
}

// Wine's search handles are pointers, which may fall anywhere but are aligned; the rig's never are.
constexpr UINT_PTR kMark = 2;

bool MayBeOurs(HANDLE handle) {
    return reinterpret_cast<UINT_PTR>(handle) % kHandleStep == kMark;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<CObject> object) {
    SHandleTable& table = Table();
    const std::lock_guard lock(table.lock);
    for (;;) {
        table.issued = (table.issued + kHandleStep) % kHandleRange;
        const auto handle = reinterpret_cast<HANDLE>(kFirstHandle + table.issued + kMark);
        if (table.objects.try_emplace(handle, object).second)
            return handle;
    }
}

bool RemoveHandle(HANDLE handle) {
    if (!MayBeOurs(handle))
        return false;
    const std::lock_guard lock(Table().lock);
    return Table().objects.erase(handle) > 0;
}

std::shared_ptr<CObject> FindObject(HANDLE handle) {
    if (!MayBeOurs(handle))
        return nullptr;
    const std::lock_guard lock(Table().lock);
    const auto found = Table().objects.find(handle);
    return found == Table().objects.end() ? nullptr : found->second;
}

}  // namespace Rig
