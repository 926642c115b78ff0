#include "tests/rig/system/MountTable.h"

#include <dbt.h>

#include <array>

#include "WinKit/Handle.h"
#include "WinKit/Thread.h"
#include "tests/rig/StandIn.h"
#include "tests/rig/system/FolderDrive.h"
#include "tests/rig/system/RemoteDrive.h"

namespace Rig {
namespace {

constexpr int kLetters = 26;

// One letter of the table that tests/harness/drives.py writes. It is mapped, so a change shows at once and for free.
struct SAttachment {
    volatile uint32_t serial;  // New for each attachment; 0 without one.
    uint32_t port;             // Of the drive's server; 0 for a folder.
    uint32_t type;
    int32_t rotationRate;
    int64_t folderBytes;
};

const SAttachment* MapAttachments() {
    static const SAttachment kNone[kLetters]{};
    const FileHandle file{
        ::CreateFileW((kRigFolder + L"drives").c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr)};
    if (!file)
        return kNone;
    const KernelHandle mapping{::CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr)};
    return static_cast<const SAttachment*>(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
}

std::shared_ptr<CMount> Mount(wchar_t letter, const SAttachment& attachment) {
    const SDevice device{.type = attachment.type, .rotationRate = attachment.rotationRate};
    if (attachment.port == 0)
        return std::make_shared<CMount>(letter, device, std::make_unique<CFolderDrive>(letter, attachment.folderBytes));
    return std::make_shared<CMount>(letter, device, std::make_unique<CRemoteDrive>(letter, attachment.port));
}

class CMountTable {
public:
    // Never destroyed, since programs close their handles while they exit.
    static CMountTable& Instance() {
        static CMountTable& table = *new CMountTable;
        return table;
    }

    std::shared_ptr<CMount> At(int index) {
        const std::lock_guard lock(lock_);
        SSlot& slot = slots_[index];
        if (const uint32_t serial = attachments_[index].serial; serial != slot.serial) {
            slot.serial = serial;
            slot.attached = serial ? Mount(L'A' + index, attachments_[index]) : nullptr;
        }
        return slot.own ? slot.own : slot.attached;
    }

    void ReplaceOwn(wchar_t letter, const std::shared_ptr<CMount>& expected, const std::shared_ptr<CMount>& mount) {
        const std::lock_guard lock(lock_);
        if (std::shared_ptr<CMount>& own = slots_[letter - L'A'].own; !expected || own == expected)
            own = mount;
    }

private:
    struct SSlot {
        uint32_t serial = 0;
        std::shared_ptr<CMount> attached;
        std::shared_ptr<CMount> own;
    };

    const SAttachment* const attachments_ = MapAttachments();
    CCriticalSection lock_;
    std::array<SSlot, kLetters> slots_;
};

void Broadcast(WPARAM event, int index) {
    DEV_BROADCAST_VOLUME volume{sizeof volume, DBT_DEVTYP_VOLUME, 0, DWORD{1} << index};
    for (HWND window = nullptr; (window = ::FindWindowExW(nullptr, window, nullptr, nullptr));) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process == ::GetCurrentProcessId())
            ::SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
    }
}

using Mounts = std::array<std::shared_ptr<CMount>, kLetters>;

Mounts AllMounts() {
    Mounts mounts;
    for (int index = 0; index < kLetters; ++index)
        mounts[index] = CMountTable::Instance().At(index);
    return mounts;
}

[[noreturn]] void WatchMounts(Mounts known) {
    constexpr DWORD kPollMilliseconds = 50;
    for (;; ::Sleep(kPollMilliseconds)) {
        const Mounts current = AllMounts();
        for (int index = 0; index < kLetters; ++index) {
            if (known[index] && known[index] != current[index])
                Broadcast(DBT_DEVICEREMOVECOMPLETE, index);
            if (current[index] && known[index] != current[index])
                Broadcast(DBT_DEVICEARRIVAL, index);
        }
        known = current;
    }
}

bool IsWindowedProgram() {
    const auto* base = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    return headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

}  // namespace

std::shared_ptr<CMount> FindMount(wchar_t letter) {
    const int index = (letter >= L'a' ? letter - L'a' : letter - L'A');
    return index >= 0 && index < kLetters ? CMountTable::Instance().At(index) : nullptr;
}

DWORD MountedLetters() {
    DWORD letters = 0;
    for (const auto& mount : AllMounts())
        letters |= mount ? DWORD{1} << (mount->Letter() - L'A') : 0;
    return letters;
}

void AddOwnMount(const std::shared_ptr<CMount>& mount) {
    CMountTable::Instance().ReplaceOwn(mount->Letter(), nullptr, mount);
}

void RemoveOwnMount(const std::shared_ptr<CMount>& mount) {
    CMountTable::Instance().ReplaceOwn(mount->Letter(), mount, nullptr);
}

void AnnounceDeviceChanges() {
    static std::atomic<bool> started = false;
    if (IsWindowedProgram() && !started.exchange(true))
        StartThread([known = AllMounts()] { WatchMounts(known); });
}

}  // namespace Rig
