#include "KrNative/system/KeyboardHandler.h"

#include "KrNative/system/Logger.h"

namespace Native {
namespace {

constexpr unsigned kMaxKeyboards = 20;
constexpr size_t kMaxNameLength = 31;
constexpr ACCESS_MASK kEventAccess = 0x1F01FF;

}  // namespace

void CKeyboardHandler::Initialize() {
    for (unsigned index = 0; index < kMaxKeyboards; ++index) {
        const std::wstring name = Widen(Format(kMaxNameLength, "\\Device\\KeyboardClass%u", index));
        if (NT_SUCCESS(OpenKeyboard(name))) {
            LOG(1, "Keyboard device %ws initialized", name);
            return;
        }
    }
}

NTSTATUS CKeyboardHandler::OpenKeyboard(const std::wstring& name) {
    if (device_)
        return kStatusSuccess;

    // The class driver lets only those read who open it as a directory.
    IO_STATUS_BLOCK io{};
    NTSTATUS status =
        ::NtCreateFile(device_.Put(), GENERIC_READ | SYNCHRONIZE | FILE_READ_ATTRIBUTES, CObjectName(name, 0).Get(),
                       &io, nullptr, FILE_ATTRIBUTE_NORMAL, 0, FILE_OPEN, FILE_DIRECTORY_FILE, nullptr, 0);
    if (!NT_SUCCESS(status)) {
        LOG(1, "\nCan't open the keyboard %ws: 0x%x", name, status);
        return status;
    }

    status = ::NtCreateEvent(readEnded_.Put(), kEventAccess, CObjectName(L"\\keyboardEvent", 0).Get(),
                             EEventType::Synchronization, FALSE);
    if (!NT_SUCCESS(status)) {
        device_.Reset();
        LOG(1, "\nCan't create keyboard event: 0x%x", status);
    }
    return status;
}

int CKeyboardHandler::ReadKey(ULONG milliseconds) {
    if (!device_)
        return kNoKey;
    SKeyRecord record{};
    const NTSTATUS status = ReadRecord(record, milliseconds);
    lastReadFailed_ = !NT_SUCCESS(status);
    return status == kStatusSuccess ? translator_.Translate(record) : kNoKey;
}

NTSTATUS CKeyboardHandler::ReadRecord(SKeyRecord& record, ULONG milliseconds) {
    IO_STATUS_BLOCK io{};
    LARGE_INTEGER offset{};
    const NTSTATUS status =
        ::NtReadFile(device_.Get(), readEnded_.Get(), nullptr, nullptr, &io, &record, sizeof record, &offset, nullptr);
    if (status != kStatusPending)
        return status;
    if (readEnded_.Wait(milliseconds) == kStatusSuccess)
        return io.Status;

    // The driver may write to the record until the read has ended, and a key may still slip in.
    IO_STATUS_BLOCK cancellation{};
    ::NtCancelIoFile(device_.Get(), &cancellation);
    readEnded_.Wait();
    return io.Status == kStatusCancelled ? kStatusTimeout : io.Status;
}

}  // namespace Native
