#pragma once

#include "tests/host/server/Ntfs3g.h"
#include "tests/rig/drives/Bitmap.h"

namespace Rig {

// Puts the files of a fixture on a volume, before anything has looked at its folders.
class CNtfsWriter {
public:
    explicit CNtfsWriter(ntfs_volume& volume) : volume_(volume) {}

    Node Create(Node folder, const std::wstring& name, bool isFolder);
    // For a file that is still empty.
    void Compress(Node node);
    // Makes a named stream that is missing. What the write skips becomes a hole.
    void Write(const SStreamId& stream, int64_t offset, const Bytes& bytes);
    void Link(Node node, Node folder, const std::wstring& name);
    void MoveNameToExtensionRecord(Node node);
    // Files of one cluster each, whose contents are whatever the cluster held.
    void CreateMany(Node folder, int count);

private:
    ntfs_volume& volume_;
};

}  // namespace Rig
