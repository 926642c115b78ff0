#include "shredder/vrd/ShredJob.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "WinKit/Handle.h"
#include "WinKit/ScopeExit.h"
#include "shredder/vrd/Failure.h"
#include "shredder/vrd/Streams.h"

namespace {

// Flushing, renaming and deleting an entry takes about as long as writing this many bytes.
constexpr uint64_t kWorkPerEntry = 256 << 10;

// Nobody else may read or write meanwhile. Asking for the right to delete finds out, while the data is still whole,
// whether the file can be removed afterwards.
FileHandle OpenForOverwriting(const std::wstring& path) {
    FileHandle stream{::CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE, FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    BY_HANDLE_FILE_INFORMATION information;
    FailWithLastErrorIf(!stream || !::GetFileInformationByHandle(stream.Get(), &information));
    RequireStoredInPlace(information.dwFileAttributes);
    return stream;
}

// All are opened before the first is touched, so that an entry which has to stay is also intact.
std::vector<FileHandle> OpenStreams(const SEntry& entry) {
    std::vector<FileHandle> streams;
    if (entry.isLink)
        return streams;
    if (!entry.IsFolder()) {
        RequireStoredInPlace(entry.attributes);
        streams.push_back(OpenForOverwriting(entry.path));
    }
    for (const SNamedStream& stream : ListNamedStreams(entry.path))
        streams.push_back(OpenForOverwriting(entry.path + stream.suffix));
    return streams;
}

void Rewind(HANDLE stream) {
    FailWithLastErrorIf(!::SetFilePointerEx(stream, {}, nullptr, FILE_BEGIN));
}

void Truncate(HANDLE stream) {
    Rewind(stream);
    FailWithLastErrorIf(!::SetEndOfFile(stream));
}

void Remove(const std::wstring& path, bool isFolder) {
    FailWithLastErrorIf(!(isFolder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str())));
}

}  // namespace

CShredJob::CShredJob(SLiteralPath target, int passes)
    : target_(std::move(target)), passes_(passes), progress_(L"shredding", MeasureTree(target_.text)) {}

std::wstring CShredJob::Run() {
    if (ShredTree(target_.text))
        progress_.Complete();
    return errors_;
}

// What can't be measured counts for nothing here, and is reported when its turn comes.
uint64_t CShredJob::MeasureTree(const std::wstring& path) const try {
    if (target_.isRoot && path == target_.text)
        return MeasureContents(path);
    const SEntry entry = SEntry::At(path);
    if (entry.isLink)
        return kWorkPerEntry;
    uint64_t work = kWorkPerEntry + (entry.IsFolder() ? MeasureContents(path) : entry.size * passes_);
    for (const SNamedStream& stream : ListNamedStreams(path))
        work += stream.size * passes_;
    return work;
} catch (const SFailure&) {
    return 0;
}

uint64_t CShredJob::MeasureContents(const std::wstring& folder) const {
    uint64_t work = 0;
    for (const std::wstring& path : ListFolder(folder))
        work += MeasureTree(path);
    return work;
}

bool CShredJob::ShredTree(const std::wstring& path) try {
    if (target_.isRoot && path == target_.text)
        return ShredContents(path);
    const SEntry entry = SEntry::At(path);
    if (entry.IsFolder() && !entry.isLink && !ShredContents(path))
        return false;
    ShredEntry(entry);
    progress_.Advance(kWorkPerEntry);
    return true;
} catch (const SFailure& failure) {
    errors_ += ErrorLine(path, failure.reason);
    return false;
}

bool CShredJob::ShredContents(const std::wstring& folder) {
    bool emptied = true;
    for (const std::wstring& path : ListFolder(folder))
        emptied &= ShredTree(path);
    return emptied;
}

void CShredJob::ShredEntry(const SEntry& entry) {
    const bool readOnly = entry.attributes & FILE_ATTRIBUTE_READONLY;
    FailWithLastErrorIf(readOnly && !::SetFileAttributesW(entry.path.c_str(), FILE_ATTRIBUTE_NORMAL));
    std::wstring path = entry.path;
    // What has to stay is left as the user knows it.
    ScopeExit restore{[&] {
        if (readOnly)
            ::SetFileAttributesW(path.c_str(), entry.attributes);
        if (path != entry.path)
            ::MoveFileW(path.c_str(), entry.path.c_str());
    }};

    std::vector<FileHandle> streams = OpenStreams(entry);
    for (const FileHandle& stream : streams) {
        for (int pass = 0; pass < passes_; ++pass)
            Overwrite(stream.Get(), PatternOfPass(pass));
        Truncate(stream.Get());
    }
    streams.clear();
    if (!entry.isLink)
        path = RenameAtRandom(path);
    Remove(path, entry.IsFolder());
    restore.Dismiss();
}

void CShredJob::Overwrite(HANDLE stream, EPattern pattern) {
    LARGE_INTEGER size;
    FailWithLastErrorIf(!::GetFileSizeEx(stream, &size));
    Rewind(stream);
    for (uint64_t left = size.QuadPart; left > 0;) {
        const auto chunk = patterns_.Next(pattern, std::min<uint64_t>(left, CPatternSource::kChunkSize));
        DWORD written = 0;
        FailWithLastErrorIf(!::WriteFile(stream, chunk.data(), chunk.size(), &written, nullptr) || written == 0);
        left -= written;
        progress_.Advance(written);
    }
    // Otherwise the next pass would replace this one in the cache, and the disk would see neither.
    FailWithLastErrorIf(!::FlushFileBuffers(stream));
}

// A name that is at least as long covers the old one in the folder's records.
std::wstring CShredJob::RenameAtRandom(const std::wstring& path) {
    constexpr std::wstring_view kLetters = L"abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t kShortestUniqueName = 12;
    const size_t nameStart = path.rfind(L'\\') + 1;
    std::wstring renamed = path.substr(0, nameStart);
    while (renamed.size() < std::max(path.size(), nameStart + kShortestUniqueName))
        renamed += kLetters[patterns_.RandomNumber() % kLetters.size()];
    FailWithLastErrorIf(!::MoveFileW(path.c_str(), renamed.c_str()));
    return renamed;
}
