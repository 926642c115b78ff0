#include "KrNative/system/Threading.h"

#include "KrNative/system/Logger.h"

namespace Native {

CDataSynchronizationLock::CDataSynchronizationLock(EErrors errors) : reportErrors_(errors == EErrors::Logged) {
    ::NtCreateMutant(mutant_.Put(), MUTANT_ALL_ACCESS, nullptr, FALSE);
}

void CDataSynchronizationLock::Lock() const {
    if (!mutant_) {
        if (reportErrors_)
            LOG(1, "ERROR: Object was not properly initialized");
        return;
    }
    const NTSTATUS status = mutant_.Wait();
    if (NT_ERROR(status) && reportErrors_)
        LOG(1, "ERROR occured while locking the data lock. CODE: 0x%x", status);
}

void CDataSynchronizationLock::Unlock() const {
    const NTSTATUS status = ::NtReleaseMutant(mutant_.Get(), nullptr);
    if (NT_ERROR(status) && reportErrors_)
        LOG(1, "ERROR occured while releasing the data lock. CODE: 0x%x", status);
}

}  // namespace Native
