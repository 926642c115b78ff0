#pragma once

#include "tests/rig/system/Mount.h"

// The rig's handles are numbers that Wine never gives out: they cost no server call, and a call that the rig does not
// stand in for rejects them.
namespace Rig {

class CObject {
public:
    explicit CObject(std::shared_ptr<CMount> mount) : mount_(std::move(mount)) { ++mount_->OpenHandles(); }
    CObject(const CObject&) = delete;
    virtual ~CObject() { --mount_->OpenHandles(); }

    CMount& Mount() const { return *mount_; }

private:
    const std::shared_ptr<CMount> mount_;
};

HANDLE AddHandle(std::shared_ptr<CObject> object);
// False when the handle is not an open one of the rig's.
bool RemoveHandle(HANDLE handle);
std::shared_ptr<CObject> FindObject(HANDLE handle);

template <typename T>
std::shared_ptr<T> FromHandle(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindObject(handle));
}

// Runs the body of a Win32 stand-in. A refusal becomes the last error and the call's failing result.
template <typename Result>
Result OrFailWith(Result failure, auto body) {
    try {
        return body();
    } catch (const SRefusal& refusal) {
        ::SetLastError(refusal.error);
        return failure;
    }
}

BOOL OrFalse(auto body) {
    return OrFailWith(FALSE, [&] {
        body();
        return TRUE;
    });
}

}  // namespace Rig
