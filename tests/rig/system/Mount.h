#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "WinKit/CriticalSection.h"
#include "tests/rig/drives/IDrive.h"
#include "tests/rig/drives/Refusal.h"

namespace Rig {

class CFolderDrive;

// A drive under its letter, shared by the threads of this process.
class CMount {
public:
    using Hook = std::function<void(ECall)>;

    CMount(wchar_t letter, const SDevice& device, std::unique_ptr<IDrive> drive);

    wchar_t Letter() const { return letter_; }
    const SDevice& Device() const { return device_; }
    // Null unless Wine serves the drive's files.
    CFolderDrive* Folder() const { return folder_; }
    std::atomic<int>& OpenHandles() { return openHandles_; }

    void SetHook(Hook hook);
    void Unplug() { unplugged_ = true; }

    // Serves a call of the program, which a test may watch, delay or fail.
    auto Serve(ECall call, auto action) {
        using Result = decltype(action(*drive_));
        if constexpr (std::is_void_v<Result>) {
            Guard(call, action);
        } else {
            std::optional<Result> result;
            Guard(call, [&](IDrive& drive) { result.emplace(action(drive)); });
            return std::move(*result);
        }
    }

    // Works on the drive unnoticed.
    auto Inspect(auto action) {
        const std::lock_guard lock(lock_);
        return action(*drive_);
    }

    void Admit(ECall call);
    SDriveInfo ServeInfo();
    // What never changes: the file system and the sizes.
    const SDriveInfo& Geometry();

private:
    // The admission and the work that it guards are one step on the drive, which a remote drive asks for at once.
    void Guard(ECall call, const std::function<void(IDrive&)>& action);

    const wchar_t letter_;
    const SDevice device_;
    const std::unique_ptr<IDrive> drive_;
    CFolderDrive* const folder_;
    std::atomic<int> openHandles_ = 0;
    std::atomic<bool> unplugged_ = false;

    CCriticalSection lock_;
    std::shared_ptr<Hook> hook_;
    std::optional<SDriveInfo> geometry_;
};

}  // namespace Rig
