#pragma once

#include <span>
#include <string_view>

#include "KrNative/system/Threading.h"

namespace Native {

struct SOpenMode {
    ACCESS_MASK access;
    ULONG share;
    ULONG disposition = FILE_OPEN;
    ULONG options = 0;
};

constexpr ULONG kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr SOpenMode kOpenForReading{GENERIC_READ | SYNCHRONIZE, kShareReadWrite, FILE_OPEN,
                                    FILE_SYNCHRONOUS_IO_NONALERT};
// Enough to ask where a file lies and to move it.
constexpr SOpenMode kOpenForClusters{FILE_READ_DATA, FILE_SHARE_READ};

// A file or a volume, for one thread at a time. Every call has ended when it returns.
class CFile {
public:
    NTSTATUS Open(std::wstring_view path, const SOpenMode& mode);
    HANDLE Get() const { return handle_.Get(); }

    // These three need a file that was opened for synchronous I/O. Read shortens the buffer to the bytes that came.
    NTSTATUS Read(std::span<char>& buffer) const;
    NTSTATUS Write(std::string_view bytes) const;
    NTSTATUS Flush() const;

    NTSTATUS Control(ULONG code, std::span<const std::byte> input, std::span<std::byte> output = {}) const;

private:
    CHandle handle_;
    CEvent controlEnded_;
};

template <typename T>
std::span<const std::byte> Input(const T& value) {
    return std::as_bytes(std::span(&value, 1));
}

template <typename T>
std::span<std::byte> Output(T& value) {
    return std::as_writable_bytes(std::span(&value, 1));
}

}  // namespace Native
