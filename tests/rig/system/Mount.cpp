#include "tests/rig/system/Mount.h"

#include "tests/rig/system/FolderDrive.h"

namespace Rig {

CMount::CMount(wchar_t letter, const SDevice& device, std::unique_ptr<IDrive> drive)
    : letter_(letter), device_(device), drive_(std::move(drive)), folder_(dynamic_cast<CFolderDrive*>(drive_.get())) {}

void CMount::SetHook(Hook hook) {
    const std::lock_guard lock(lock_);
    hook_ = hook ? std::make_shared<Hook>(std::move(hook)) : nullptr;
}

void CMount::Admit(ECall call) {
    Guard(call, [](IDrive&) {});
}

void CMount::Guard(ECall call, const std::function<void(IDrive&)>& action) {
    constexpr DWORD kRetryMilliseconds = 2;
    if (const auto hook = Inspect([&](IDrive&) { return hook_; }))
        (*hook)(call);
    for (;; ::Sleep(kRetryMilliseconds)) {
        RefuseIf(unplugged_, ERROR_NOT_READY);
        if (Inspect([&](IDrive& drive) { return drive.AdmitThen(call, action); }))
            return;
    }
}

SDriveInfo CMount::ServeInfo() {
    return Serve(ECall::Info, [](IDrive& drive) { return drive.Info(); });
}

const SDriveInfo& CMount::Geometry() {
    const std::lock_guard lock(lock_);
    if (!geometry_)
        geometry_ = drive_->Info();
    return *geometry_;
}

}  // namespace Rig
