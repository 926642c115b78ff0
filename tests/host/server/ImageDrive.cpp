#include "tests/host/server/ImageDrive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "tests/rig/drives/Refusal.h"

namespace Rig {

CImageFile::CImageFile(const std::string& path) : descriptor_(open(path.c_str(), O_RDWR)), writable_(descriptor_ >= 0) {
    if (!writable_)
        descriptor_ = open(path.c_str(), O_RDONLY);
    RefuseIf(descriptor_ < 0, kAccessDenied);
}

CImageFile::~CImageFile() {
    close(descriptor_);
}

int64_t CImageFile::Size() const {
    return lseek(descriptor_, 0, SEEK_END);
}

Bytes CImageFile::Read(int64_t offset, size_t size) const {
    Bytes bytes(size);
    RefuseIf(pread(descriptor_, bytes.data(), size, offset) != std::ssize(bytes), kIoError);
    return bytes;
}

void CImageFile::Write(int64_t offset, std::span<const uint8_t> bytes) const {
    RefuseIf(!writable_, kWriteProtected);
    RefuseIf(pwrite(descriptor_, bytes.data(), bytes.size(), offset) != std::ssize(bytes), kIoError);
}

size_t CImageDrive::ReadVolume(int64_t, std::span<uint8_t>) {
    throw SRefusal{kInvalidFunction};
}

// Other systems write names that differ only in case, so the exact name is preferred.
// The entry lasts until the listings are forgotten, which no walk down a path does.
const SEntry* CImageDrive::Child(Node node, std::wstring_view name) {
    const SFolder& folder = Folder(node);
    const SEntry* child = nullptr;
    for (auto [match, end] = folder.byFoldedName.equal_range(FoldCase(std::wstring(name))); match != end; ++match) {
        if (const SEntry& entry = folder.entries[match->second]; !child || entry.name == name)
            child = &entry;
    }
    return child;
}

const CImageDrive::SFolder& CImageDrive::Folder(Node node) {
    if (const auto known = folders_.find(node); known != folders_.end())
        return known->second;
    SFolder folder{.entries = ReadFolder(node), .byFoldedName = {}};
    for (size_t i = 0; i < folder.entries.size(); ++i)
        folder.byFoldedName.emplace(FoldCase(folder.entries[i].name), i);
    return folders_[node] = std::move(folder);
}

void CImageDrive::CopyClusters(const SRelocation& relocation) const {
    constexpr int64_t kChunk = 4 << 20;
    int64_t target = OffsetOf(relocation.target.lcn);
    for (const SRun& run : relocation.sources) {
        for (int64_t source = OffsetOf(run.lcn); source < OffsetOf(run.End()); source += kChunk) {
            const Bytes bytes = image_.Read(source, std::min(kChunk, OffsetOf(run.End()) - source));
            image_.Write(target, bytes);
            target += bytes.size();
        }
    }
}

}  // namespace Rig
