#include "shredder/vrd/Streams.h"

#include <winternl.h>

#include <cstring>

#include "WinKit/Format.h"
#include "WinKit/Handle.h"
#include "shredder/vrd/Failure.h"

namespace {

struct SRecordHeader {
    uint32_t nextOffset;
    uint32_t nameBytes;
    uint64_t size;
    uint64_t allocatedSize;
};

constexpr NTSTATUS kBufferOverflow = 0x80000005;
constexpr NTSTATUS kNotImplemented = 0xC0000002;
constexpr NTSTATUS kInvalidInfoClass = 0xC0000003;
constexpr NTSTATUS kInvalidParameter = 0xC000000D;
constexpr NTSTATUS kInvalidDeviceRequest = 0xC0000010;
constexpr NTSTATUS kNotSupported = 0xC00000BB;

bool MeansNoStreams(NTSTATUS status) {
    return status == kNotImplemented || status == kInvalidInfoClass || status == kInvalidParameter ||
           status == kInvalidDeviceRequest || status == kNotSupported;
}

// Windows XP has no other way to list streams without reading them.
NTSTATUS QueryStreams(HANDLE file, std::vector<std::byte>& records) {
    static const auto query =
        FindFunction<decltype(NtQueryInformationFile)>(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile");
    for (records.resize(4096);; records.resize(records.size() * 2)) {
        IO_STATUS_BLOCK result{};
        const NTSTATUS status = query(file, &result, records.data(), records.size(), FileStreamInformation);
        if (status != kBufferOverflow) {
            records.resize(NT_SUCCESS(status) ? result.Information : 0);
            return status;
        }
    }
}

}  // namespace

std::vector<SNamedStream> ListNamedStreams(const std::wstring& path) {
    const FileHandle file{::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    FailWithLastErrorIf(!file);
    std::vector<std::byte> records;
    if (const NTSTATUS status = QueryStreams(file.Get(), records); !NT_SUCCESS(status) && !MeansNoStreams(status))
        throw SFailure{Format(L"Its streams cannot be listed (status 0x%08X).", status)};
    return ParseNamedStreams(records);
}

std::vector<SNamedStream> ParseNamedStreams(std::span<const std::byte> records) {
    std::vector<SNamedStream> streams;
    for (SRecordHeader header; records.size() >= sizeof header; records = records.subspan(header.nextOffset)) {
        std::memcpy(&header, records.data(), sizeof header);
        if (header.nameBytes > records.size() - sizeof header || header.nextOffset > records.size())
            throw SFailure{L"Its list of streams is damaged."};
        std::wstring suffix(header.nameBytes / sizeof(wchar_t), L'\0');
        std::memcpy(suffix.data(), records.data() + sizeof header, suffix.size() * sizeof(wchar_t));
        if (suffix != L"::$DATA")
            streams.push_back({suffix, header.size});
        if (header.nextOffset == 0)
            break;
    }
    return streams;
}
