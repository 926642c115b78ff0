#pragma once

#include <map>
#include <unordered_map>

#include "tests/rig/drives/Bitmap.h"
#include "tests/rig/drives/Drive.h"

namespace Rig {

// A volume image, open for writing where the host allows that.
class CImageFile {
public:
    explicit CImageFile(const std::string& path);
    CImageFile(const CImageFile&) = delete;
    ~CImageFile();

    bool IsWritable() const { return writable_; }
    int64_t Size() const;
    Bytes Read(int64_t offset, size_t size) const;
    void Write(int64_t offset, std::span<const uint8_t> bytes) const;

private:
    int descriptor_;
    bool writable_;
};

// What the file systems of images share. Each change is in the image when its call returns.
class CImageDrive : public CDrive {
public:
    // Programs read the image themselves.
    size_t ReadVolume(int64_t offset, std::span<uint8_t> bytes) override;
    std::vector<SEntry> List(Node folder) override { return Folder(folder).entries; }
    // Called before each request. A file system that reads the image afresh drops what it kept of it.
    virtual void Forget() {}

protected:
    explicit CImageDrive(const std::string& path) : image_(path) {}

    const SEntry* Child(Node folder, std::wstring_view name) override;
    // Called once for each folder until the listings are forgotten: moves change no entry.
    virtual std::vector<SEntry> ReadFolder(Node folder) = 0;
    void ForgetFolders() { folders_.clear(); }

    int64_t OffsetOf(int64_t lcn) const { return firstClusterOffset_ + lcn * info_.clusterSize; }
    void CopyClusters(const SRelocation& relocation) const;

    const CImageFile image_;
    int64_t firstClusterOffset_ = 0;

private:
    struct SFolder {
        std::vector<SEntry> entries;
        std::unordered_multimap<std::wstring, size_t> byFoldedName;
    };

    const SFolder& Folder(Node folder);

    std::map<Node, SFolder> folders_;
};

}  // namespace Rig
