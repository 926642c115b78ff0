#include "KrNative/system/File.h"

namespace Native {

NTSTATUS CFile::Open(std::wstring_view path, const SOpenMode& mode) {
    if (path.size() > kMaxCountedLength)
        return kStatusNameTooLong;
    if (const NTSTATUS status = controlEnded_.Create(EEventType::Notification); !NT_SUCCESS(status))
        return status;
    IO_STATUS_BLOCK io{};
    return ::NtCreateFile(handle_.Put(), mode.access, CObjectName(path).Get(), &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                          mode.share, mode.disposition, mode.options, nullptr, 0);
}

NTSTATUS CFile::Read(std::span<char>& buffer) const {
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        ::NtReadFile(Get(), nullptr, nullptr, nullptr, &io, buffer.data(), buffer.size(), nullptr, nullptr);
    buffer = buffer.first(NT_SUCCESS(status) ? io.Information : 0);
    // A device may go on delivering nothing for ever.
    return NT_SUCCESS(status) && buffer.empty() ? kStatusEndOfFile : status;
}

NTSTATUS CFile::Write(std::string_view bytes) const {
    IO_STATUS_BLOCK io{};
    return ::NtWriteFile(Get(), nullptr, nullptr, nullptr, &io, bytes.data(), bytes.size(), nullptr, nullptr);
}

NTSTATUS CFile::Flush() const {
    IO_STATUS_BLOCK io{};
    return ::NtFlushBuffersFile(Get(), &io);
}

NTSTATUS CFile::Control(ULONG code, std::span<const std::byte> input, std::span<std::byte> output) const {
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        ::NtFsControlFile(Get(), controlEnded_.Get(), nullptr, nullptr, &io, code, const_cast<std::byte*>(input.data()),
                          input.size(), output.data(), output.size());
    if (status != kStatusPending)
        return status;
    controlEnded_.Wait();
    return io.Status;
}

}  // namespace Native
