#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "WinKit/Format.h"
#include "tests/rig/StandIn.h"
#include "tests/rig/calls/BootConsoleCalls.h"
#include "tests/rig/drives/LittleEndian.h"
#include "tests/rig/system/Controls.h"

extern "C" {
NTSTATUS NTAPI NtReadFile(HANDLE, HANDLE, PIO_APC_ROUTINE, void*, IO_STATUS_BLOCK*, void*, ULONG, LARGE_INTEGER*,
                          ULONG*);
NTSTATUS NTAPI NtFlushBuffersFile(HANDLE, IO_STATUS_BLOCK*);
}

namespace Rig {
namespace {

NTSTATUS ToStatus(DWORD error) {
    static constexpr std::pair<DWORD, ULONG> kStatuses[] = {
        {ERROR_SUCCESS, 0},
        {ERROR_MORE_DATA, 0x80000005},
        {ERROR_MEDIA_CHANGED, 0x8000001C},
        {ERROR_INVALID_HANDLE, 0xC0000008},
        {ERROR_INVALID_PARAMETER, 0xC000000D},
        {ERROR_INVALID_FUNCTION, 0xC0000010},
        {ERROR_HANDLE_EOF, 0xC0000011},
        {ERROR_ACCESS_DENIED, 0xC0000022},
        {ERROR_INSUFFICIENT_BUFFER, 0xC0000023},
        {ERROR_INVALID_NAME, 0xC0000033},
        {ERROR_FILE_NOT_FOUND, 0xC0000034},
        {ERROR_PATH_NOT_FOUND, 0xC000003A},
        {ERROR_CRC, 0xC000003F},
        {ERROR_SHARING_VIOLATION, 0xC0000043},
        {ERROR_DISK_FULL, 0xC000007F},
        {ERROR_WRITE_PROTECT, 0xC00000A2},
        {ERROR_NOT_READY, 0xC00000A3},
        {ERROR_NOT_SUPPORTED, 0xC00000BB},
        {ERROR_UNRECOGNIZED_VOLUME, 0xC000014F},
        {ERROR_IO_DEVICE, 0xC0000185},
    };
    constexpr ULONG kWrappedWin32Error = 0xC0070000;
    const auto found = std::ranges::find(kStatuses, error, &std::pair<DWORD, ULONG>::first);
    return found == std::end(kStatuses) ? kWrappedWin32Error | error : found->second;
}

// Runs the body of a native stand-in. No call is ever left pending.
NTSTATUS Complete(IO_STATUS_BLOCK* block, HANDLE event, auto body) {
    SControlResult result;
    try {
        result = body();
    } catch (const SRefusal& refusal) {
        result.error = refusal.error;
    }
    block->Status = ToStatus(result.error);
    block->Information = result.bytes;
    if (event)
        ::SetEvent(event);
    return block->Status;
}

std::wstring_view NameOf(const OBJECT_ATTRIBUTES& object) {
    return {object.ObjectName->Buffer, object.ObjectName->Length / sizeof(wchar_t)};
}

SPlace LocateObject(const OBJECT_ATTRIBUTES& object) {
    const std::wstring_view name = NameOf(object);
    return !object.RootDirectory && name.starts_with(L"\\??\\") ? Locate(name) : SPlace{};
}

// The switch "stream-list-refusals" makes the first so many questions of this program ask for a larger buffer, as a
// system reply that is not to be believed would, and records each.
bool RefuseStreamList() {
    static int refused = 0;
    const std::wstring value = Switch(L"stream-list-refusals").value_or(std::wstring());
    const int refusals = value.empty() ? 0 : std::stoi(value);
    if (refused >= refusals)
        return false;
    ++refused;
    Record(L"stream list refused");
    return true;
}

SControlResult DescribeStreams(const COpenFile& file, std::span<uint8_t> output) {
    constexpr size_t kNameLength = 4, kSize = 8, kAllocation = 16, kName = 24;
    RefuseIf(file.Mount().Geometry().IsFat(), ERROR_INVALID_PARAMETER);
    if (RefuseStreamList())
        return {0, ERROR_MORE_DATA};
    size_t previous = 0;
    size_t end = 0;
    for (const SStream& stream : file.Streams()) {
        const std::wstring name = Format(L":%s:$DATA", stream.name);
        const size_t start = (end + 7) / 8 * 8;
        const size_t nameBytes = name.size() * sizeof(wchar_t);
        if (start + kName + nameBytes > output.size())
            return {end, ERROR_MORE_DATA};
        StoreNumber(output, previous, 4, start - previous);
        StoreNumber(output, start, 4, 0);
        StoreNumber(output, start + kNameLength, 4, nameBytes);
        StoreNumber(output, start + kSize, 8, stream.size);
        StoreNumber(output, start + kAllocation, 8, stream.size);
        std::memcpy(&output[start + kName], name.data(), nameBytes);
        previous = start;
        end = start + kName + nameBytes;
    }
    return {end};
}

}  // namespace

STAND_IN(NTSTATUS, NtCreateFile,
         (HANDLE * handle, ACCESS_MASK access, OBJECT_ATTRIBUTES* object, IO_STATUS_BLOCK* block, LARGE_INTEGER* size,
          ULONG attributes, ULONG share, ULONG disposition, ULONG options, void* extended, ULONG extendedSize)) {
    if (const HANDLE keyboard = Keyboard::Open(NameOf(*object))) {
        *handle = keyboard;
        return Complete(block, nullptr, [] { return SControlResult{FILE_OPENED}; });
    }
    const SPlace place = LocateObject(*object);
    if (!place.IsSimulated()) {
        return ::NtCreateFile(handle, access, object, block, size, attributes, share, disposition, options, extended,
                              extendedSize);
    }
    return Complete(block, nullptr, [&] {
        RefuseIf(disposition != FILE_OPEN && disposition != FILE_OPEN_IF, ERROR_WRITE_PROTECT);
        *handle = AddHandle(std::make_shared<COpenFile>(place, access, ECaller::Native));
        return SControlResult{FILE_OPENED};
    });
}

STAND_IN(NTSTATUS, NtOpenFile,
         (HANDLE * handle, ACCESS_MASK access, OBJECT_ATTRIBUTES* object, IO_STATUS_BLOCK* block, ULONG share,
          ULONG options)) {
    return StandInNtCreateFile(handle, access, object, block, nullptr, 0, share, FILE_OPEN, options, nullptr, 0);
}

STAND_IN(NTSTATUS, NtClose, (HANDLE handle)) {
    return RemoveHandle(handle) ? ToStatus(ERROR_SUCCESS) : ::NtClose(handle);
}

STAND_IN(NTSTATUS, NtReadFile,
         (HANDLE handle, HANDLE event, PIO_APC_ROUTINE routine, void* context, IO_STATUS_BLOCK* block, void* buffer,
          ULONG size, LARGE_INTEGER* offset, ULONG* key)) {
    if (Keyboard::Owns(handle))
        return Keyboard::Read(event, block, buffer, size);
    const auto file = FromHandle<COpenFile>(handle);
    if (!file)
        return ::NtReadFile(handle, event, routine, context, block, buffer, size, offset, key);
    return Complete(block, event, [&] {
        if (offset && offset->QuadPart >= 0)
            file->Seek(offset->QuadPart, FILE_BEGIN);
        const size_t read = file->Read({static_cast<uint8_t*>(buffer), size});
        RefuseIf(size > 0 && read == 0, ERROR_HANDLE_EOF);
        return SControlResult{read};
    });
}

STAND_IN(NTSTATUS, NtFlushBuffersFile, (HANDLE handle, IO_STATUS_BLOCK* block)) {
    const auto file = FromHandle<COpenFile>(handle);
    if (!file)
        return ::NtFlushBuffersFile(handle, block);
    return Complete(block, nullptr, [&] {
        file->Flush();
        return SControlResult{};
    });
}

STAND_IN(NTSTATUS, NtFsControlFile,
         (HANDLE handle, HANDLE event, PIO_APC_ROUTINE routine, void* context, IO_STATUS_BLOCK* block, ULONG code,
          void* input, ULONG inputSize, void* output, ULONG outputSize)) {
    const auto file = FromHandle<COpenFile>(handle);
    if (!file && !WouldWineInvent(code))
        return ::NtFsControlFile(handle, event, routine, context, block, code, input, inputSize, output, outputSize);
    const NTSTATUS status = Complete(block, event, [&] {
        RefuseIf(!file, ERROR_INVALID_FUNCTION);
        return Control(*file, code, {static_cast<const uint8_t*>(input), inputSize},
                       {static_cast<uint8_t*>(output), outputSize});
    });
    // A move takes its time on a real drive, so a caller that can wait has to fetch the outcome from the block.
    return event && code == FSCTL_MOVE_FILE ? STATUS_PENDING : status;
}

STAND_IN(NTSTATUS, NtQueryInformationFile,
         (HANDLE handle, IO_STATUS_BLOCK* block, void* output, ULONG size, FILE_INFORMATION_CLASS kind)) {
    const auto file = FromHandle<COpenFile>(handle);
    if (!file)
        return ::NtQueryInformationFile(handle, block, output, size, kind);
    return Complete(block, nullptr, [&] {
        if (kind == FileStreamInformation)
            return DescribeStreams(*file, {static_cast<uint8_t*>(output), size});
        Complain(Format(L"the file information class %d is not simulated", kind));
        return SControlResult{.error = ERROR_NOT_SUPPORTED};
    });
}

}  // namespace Rig
