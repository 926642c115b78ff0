#pragma once

#include "WinKit/Error.h"
#include "WinKit/Handle.h"

enum class EReset { Auto, Manual };

// An unnamed event.
class CEvent {
public:
    explicit CEvent(EReset reset, bool initiallySet = false)
        : handle_(::CreateEventW(nullptr, reset == EReset::Manual, initiallySet, nullptr)) {
        ThrowLastErrorIf(!handle_);
    }

    HANDLE Get() const { return handle_.Get(); }
    void Set() const { ::SetEvent(Get()); }
    void Reset() const { ::ResetEvent(Get()); }
    bool Wait(DWORD milliseconds = INFINITE) const {
        return ::WaitForSingleObject(Get(), milliseconds) == WAIT_OBJECT_0;
    }
    bool IsSet() const { return Wait(0); }

private:
    KernelHandle handle_;
};
