#include "KorvaneLib/volume/files/FileLocation.h"

#include <winioctl.h>

#include <array>
#include <span>

#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/Error.h"
#include "WinKit/LongPath.h"

namespace {

constexpr size_t kExtentsPerReply = 20;

// A RETRIEVAL_POINTERS_BUFFER with room for several runs.
struct SRetrievalPointers {
    struct SRun {
        int64_t nextVcn;
        int64_t lcn;
    };

    DWORD runCount;
    int64_t startingVcn;
    std::array<SRun, kExtentsPerReply> runs;
};

FileHandle OpenItself(const std::wstring& path, DWORD access) {
    constexpr DWORD kFlags = FILE_FLAG_NO_BUFFERING | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
    return FileHandle{
        ::CreateFileW(ToExactPath(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr)};
}

// Leaves vcn behind the last run taken. False when the reply is empty or makes no sense.
template <typename Take>
bool TakeRuns(const SRetrievalPointers& reply, int64_t& vcn, Take take) {
    vcn = reply.startingVcn;
    for (const auto& run : std::span{reply.runs}.first(reply.runCount)) {
        if (run.nextVcn < vcn)
            return false;
        take(SFileRun{vcn, run.lcn, run.nextVcn - vcn});
        vcn = run.nextVcn;
    }
    return reply.runCount > 0;
}

// Holes are runs too.
template <typename Take>
HRESULT ReadRuns(HANDLE file, Take take) {
    for (int64_t vcn = 0;;) {
        SRetrievalPointers reply{};
        const DWORD error = QueryDevice(file, FSCTL_GET_RETRIEVAL_POINTERS, vcn, reply);
        if (error == ERROR_HANDLE_EOF)  // The file is empty or lives in its file record.
            return S_OK;
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA)
            return HRESULT_FROM_WIN32(error);
        if (!TakeRuns(reply, vcn, take) || error == ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(error);
    }
}

bool LiesOn(const CVolume& volume, const SFileRun& run) {
    return run.lcn >= 0 && run.lcn + run.count <= volume.GetClusterCount();
}

}  // namespace

FileHandle OpenFileForQuery(const std::wstring& path) {
    return OpenItself(path, SYNCHRONIZE);
}

HRESULT OpenFileForDefrag(const std::wstring& path, FileHandle& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(ToExactPath(path).c_str(), GetFileExInfoStandard, &data))
        return LastErrorResult();
    // The file system moves an encrypted file only for a handle that may read it.
    const bool encrypted = (data.dwFileAttributes & FILE_ATTRIBUTE_ENCRYPTED) != 0;
    file = OpenItself(path, encrypted ? FILE_READ_DATA : FILE_READ_ATTRIBUTES);
    return file ? S_OK : LastErrorResult();
}

HRESULT GetFileLocation(HANDLE file, ExtentList& extents, const CVolume& volume) {
    extents.Clear();
    extents.MarkLoaded();
    return ReadRuns(file, [&](const SFileRun& run) {
        if (run.lcn == kHoleLcn && !volume.IsFat())
            extents.AddSparse(run.count);
        else if (LiesOn(volume, run))
            extents.Append(run.lcn, run.count);
    });
}

HRESULT GetFileRuns(HANDLE file, std::vector<SFileRun>& runs, const CVolume& volume) {
    runs.clear();
    return ReadRuns(file, [&](const SFileRun& run) {
        if (LiesOn(volume, run))
            runs.push_back(run);
    });
}

HRESULT GetFileLocationByPath(const std::wstring& path, ExtentList& extents, const CVolume& volume) {
    if (const FileHandle file = OpenFileForQuery(path))
        return GetFileLocation(file.Get(), extents, volume);
    const HRESULT failure = LastErrorResult();
    return volume.FindSpecialFile(path, extents) ? S_OK : failure;
}

HRESULT ReloadFileLocation(HANDLE file, ExtentList& extents, CVolume& volume) {
    const HRESULT result = GetFileLocation(file, extents, volume);
    if (SUCCEEDED(result))
        volume.MarkIfFragmented(extents);
    return result;
}
