#include "KorvaneLib/analysis/FileQueries.h"

#include <windows.h>
#include <winternl.h>

#include <cstdint>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/analysis/ntfs/format/ByteView.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/Error.h"
#include "WinKit/Handle.h"
#include "WinKit/LongPath.h"
#include "WinKit/Text.h"

namespace {

constexpr NTSTATUS kStatusBufferOverflow = static_cast<NTSTATUS>(0x80000005);
constexpr size_t kFirstStreamListSize = 0x8000;
constexpr size_t kStreamListGrowth = 0x4000;
// Each named stream takes an entry in its file's attribute list, which NTFS holds to 256 KiB; their descriptions need
// less than twice that. A reply that asks for more than this is not to be believed.
constexpr size_t kLargestStreamList = 0x400000;

// The offsets in a FILE_STREAM_INFORMATION.
namespace StreamEntry {
constexpr size_t kNextEntry = 0x00, kNameBytes = 0x04, kName = 0x18;
}

// It can be out of date, but is there even for a file that refuses every question.
int64_t SizeInDirectoryEntry(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    const FindHandle search{::FindFirstFileW(ToExactPath(path).c_str(), &entry)};
    return search ? int64_t{entry.nFileSizeHigh} << 32 | entry.nFileSizeLow : 0;
}

// Empty on failure.
std::vector<uint8_t> QueryStreamList(HANDLE file) {
    const auto query =
        FindFunction<decltype(::NtQueryInformationFile)>(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile");
    if (!query)
        return {};
    for (size_t size = kFirstStreamListSize; size <= kLargestStreamList; size += kStreamListGrowth) {
        std::vector<uint8_t> list(size);
        IO_STATUS_BLOCK io{};
        const NTSTATUS status = query(file, &io, list.data(), static_cast<ULONG>(size), FileStreamInformation);
        if (status != kStatusBufferOverflow)
            return NT_SUCCESS(status) ? list : std::vector<uint8_t>{};
    }
    LOG(1, L"The file system asks for more than %u bytes to list a file's streams; none are taken.",
        static_cast<unsigned>(kLargestStreamList));
    return {};
}

}  // namespace

namespace CAnalysis {

HRESULT GetFileFragmentsAndSize(SFile& file, const std::wstring& path, CVolume& volume) {
    const FileHandle handle = OpenFileForQuery(path);
    const HRESULT located = handle ? ReloadFileLocation(handle.Get(), file.extents, volume) : LastErrorResult();
    volume.NoteFileCallResult(located);

    // The file system tells no size for a folder.
    LARGE_INTEGER size{};
    file.sizeUnknown = file.isDirectory || !handle || !::GetFileSizeEx(handle.Get(), &size);
    if (file.sizeUnknown && !file.isDirectory) {
        LOG(1, L"ERROR: failed to retrieve file size! (err.code() is %d for file \"%s\")", ::GetLastError(), path);
        size.QuadPart = SizeInDirectoryEntry(path);
    }
    file.size = size.QuadPart;
    return located;
}

std::vector<std::wstring> GetFileStreamsFromFileSystem(const std::wstring& path) {
    const FileHandle file = OpenFileForQuery(path);
    const std::vector<uint8_t> list = file ? QueryStreamList(file.Get()) : std::vector<uint8_t>{};

    std::vector<std::wstring> names;
    for (Ntfs::CByteView entry{list}; !entry.IsEmpty();) {
        // As in ":name:$DATA"; the unnamed stream has nothing between the colons.
        const std::wstring text = entry.Text(StreamEntry::kName, entry.U32(StreamEntry::kNameBytes) / sizeof(wchar_t));
        if (const auto parts = Split(text, L':', EEmptyPieces::Keep); parts.size() > 1 && !parts[1].empty())
            names.push_back(parts[1]);
        const uint32_t next = entry.U32(StreamEntry::kNextEntry);
        entry = next == 0 ? Ntfs::CByteView{} : entry.From(next);
    }
    return names;
}

}  // namespace CAnalysis
