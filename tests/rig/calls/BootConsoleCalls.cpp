#include "tests/rig/calls/BootConsoleCalls.h"

#include <atomic>
#include <cstring>

#include "WinKit/Text.h"
#include "tests/rig/StandIn.h"

extern "C" NTSTATUS NTAPI NtCancelIoFile(HANDLE, IO_STATUS_BLOCK*);

namespace Rig {
namespace {

constexpr NTSTATUS kSuccess = 0;
constexpr NTSTATUS kDeviceBusy = 0x80000011;
constexpr NTSTATUS kBufferTooSmall = 0xC0000023;
constexpr NTSTATUS kCancelled = 0xC0000120;
constexpr DWORD kPollMilliseconds = 10;

struct SKeyboardInputData {
    USHORT unit, makeCode, flags, reserved;
    ULONG extra;
};

struct {
    HANDLE handle = nullptr;
    size_t delivered = 0;
    std::atomic<bool> reading = false;
    std::atomic<bool> cancelled = false;
    HANDLE event = nullptr;
    IO_STATUS_BLOCK* block = nullptr;
    void* buffer = nullptr;
} keyboard;

bool DeliverNextStroke() {
    const auto strokes = Split(Switch(L"keys").value_or(std::wstring()), L' ', EEmptyPieces::Skip);
    if (keyboard.delivered >= strokes.size())
        return false;
    const std::wstring& stroke = strokes[keyboard.delivered++];
    const SKeyboardInputData data{.makeCode = static_cast<USHORT>(std::stoi(stroke)),
                                  .flags = static_cast<USHORT>(std::stoi(stroke.substr(stroke.find(L',') + 1)))};
    std::memcpy(keyboard.buffer, &data, sizeof data);
    Record(L"key " + stroke);
    return true;
}

DWORD WINAPI CompleteRead(void*) {
    bool delivered = false;
    while (!keyboard.cancelled && !(delivered = DeliverNextStroke()))
        ::Sleep(kPollMilliseconds);
    const HANDLE event = keyboard.event;
    keyboard.block->Information = delivered ? sizeof(SKeyboardInputData) : 0;
    keyboard.block->Status = delivered ? kSuccess : kCancelled;
    keyboard.reading = false;
    ::SetEvent(event);
    return 0;
}

}  // namespace

HANDLE Keyboard::Open(std::wstring_view name) {
    constexpr std::wstring_view kStem = L"\\Device\\KeyboardClass";
    if (!name.starts_with(kStem) || Switch(L"keyboard") != name.substr(kStem.size()))
        return nullptr;
    // Any handle of Wine's will do, so that closing it needs no stand-in.
    return keyboard.handle = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

bool Keyboard::Owns(HANDLE handle) {
    return handle && handle == keyboard.handle;
}

NTSTATUS Keyboard::Read(HANDLE event, IO_STATUS_BLOCK* block, void* buffer, ULONG size) {
    if (size < sizeof(SKeyboardInputData))
        return kBufferTooSmall;
    if (keyboard.reading.exchange(true)) {
        Complain(L"the keyboard is read while an earlier read is pending");
        return kDeviceBusy;
    }
    keyboard.cancelled = false;
    keyboard.event = event;
    keyboard.block = block;
    keyboard.buffer = buffer;
    ::ResetEvent(event);
    ::CloseHandle(::CreateThread(nullptr, 0, CompleteRead, nullptr, 0, nullptr));
    return STATUS_PENDING;
}

STAND_IN(NTSTATUS, NtCancelIoFile, (HANDLE handle, IO_STATUS_BLOCK* block)) {
    if (!Keyboard::Owns(handle))
        return ::NtCancelIoFile(handle, block);
    keyboard.cancelled = true;
    return block->Status = kSuccess;
}

// The boot screen is the program's standard output.
STAND_IN(NTSTATUS, NtDisplayString, (UNICODE_STRING * text)) {
    const std::string bytes = Narrow({text->Buffer, text->Length / sizeof(wchar_t)}, CP_UTF8);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return kSuccess;
}

}  // namespace Rig
