#include "KorvaneLib/volume/files/FileLocation.h"

#include <winioctl.h>

#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/files/RetrievalPointers.h"
#include "WinKit/Error.h"
#include "WinKit/LongPath.h"

namespace {

FileHandle OpenItself(const std::wstring& path, DWORD access) {
    constexpr DWORD kFlags = FILE_FLAG_NO_BUFFERING | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
    return FileHandle{
        ::CreateFileW(ToExactPath(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr)};
}

// Holes are runs too. No file holds more clusters than its volume.
template <typename Take>
HRESULT ReadRuns(HANDLE file, const CVolume& volume, Take take) {
    const auto query = [file](int64_t vcn, SRetrievalPointers& reply) {
        return QueryDevice(file, FSCTL_GET_RETRIEVAL_POINTERS, vcn, reply);
    };
    const int64_t clusters = volume.GetClusterCount();
    return ReadRetrievalPointers(
        query,
        [&](int64_t vcn, int64_t lcn, int64_t count) {
            take(SFileRun{vcn, lcn, count});
        },
        clusters > 0 ? clusters : INT64_MAX);
}

bool LiesOn(const CVolume& volume, const SFileRun& run) {
    return run.lcn >= 0 && run.count <= volume.GetClusterCount() - run.lcn;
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
    return ReadRuns(file, volume, [&](const SFileRun& run) {
        if (run.lcn == kHoleLcn && !volume.IsFat())
            extents.AddSparse(run.count);
        else if (LiesOn(volume, run))
            extents.Append(run.lcn, run.count);
    });
}

HRESULT GetFileRuns(HANDLE file, std::vector<SFileRun>& runs, const CVolume& volume) {
    runs.clear();
    return ReadRuns(file, volume, [&](const SFileRun& run) {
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
