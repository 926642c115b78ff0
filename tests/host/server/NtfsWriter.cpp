#include "tests/host/server/NtfsWriter.h"

namespace Rig {
namespace {

void Require(bool done) {
    RefuseIf(!done, kDiskFull);
}

// Makes a file, fills it, and closes it in the one way that is safe while its folder is open.
Node CreateIn(ntfs_inode& folder, const std::wstring& name, mode_t type, auto fill) {
    ntfs_inode* inode = ntfs_create(&folder, 0, ToNtfsName(name).data(), name.size(), type);
    Require(inode);
    const Node node = inode->mft_no;
    fill(*inode);
    Require(ntfs_inode_close_in_dir(inode, &folder) == 0);
    return node;
}

}  // namespace

Node CNtfsWriter::Create(Node folder, const std::wstring& name, bool isFolder) {
    return CreateIn(*OpenInode(volume_, folder), name, isFolder ? S_IFDIR : S_IFREG, [](ntfs_inode&) {});
}

void CNtfsWriter::Compress(Node node) {
    NVolSetCompression(&volume_);
    const auto inode = OpenInode(volume_, node);
    inode->flags = static_cast<FILE_ATTR_FLAGS>(inode->flags | FILE_ATTR_COMPRESSED);
    NInoSetDirty(inode.get());
}

void CNtfsWriter::Write(const SStreamId& stream, int64_t offset, const Bytes& bytes) {
    const auto inode = OpenInode(volume_, stream.node);
    std::vector<ntfschar> name = ToNtfsName(stream.name);
    if (!name.empty() && !ntfs_attr_exist(inode.get(), AT_DATA, name.data(), name.size()))
        Require(ntfs_attr_add(inode.get(), AT_DATA, name.data(), name.size(), nullptr, 0) == 0);

    const auto data = OpenData(*inode, stream.name);
    if (offset > data->data_size)
        Require(ntfs_attr_truncate(data.get(), offset) == 0);
    for (size_t done = 0; done < bytes.size();) {
        const s64 written = ntfs_attr_pwrite(data.get(), offset + done, bytes.size() - done, &bytes[done]);
        Require(written > 0);
        done += written;
    }
    if (data->data_flags & ATTR_COMPRESSION_MASK)
        Require(ntfs_attr_pclose(data.get()) == 0);
}

void CNtfsWriter::Link(Node node, Node folder, const std::wstring& name) {
    // The folder is closed first, since closing the file looks at it again.
    const auto inode = OpenInode(volume_, node);
    const auto parent = OpenInode(volume_, folder);
    Require(ntfs_link(inode.get(), parent.get(), ToNtfsName(name).data(), name.size()) == 0);
}

void CNtfsWriter::MoveNameToExtensionRecord(Node node) {
    const auto inode = OpenInode(volume_, node);
    Require(NInoAttrList(inode.get()) || ntfs_inode_add_attrlist(inode.get()) == 0);
    const auto search = Own(ntfs_attr_get_search_ctx(inode.get(), nullptr));
    Require(ntfs_attr_lookup(AT_FILE_NAME, AT_UNNAMED, 0, CASE_SENSITIVE, 0, nullptr, 0, search.get()) == 0);
    Require(ntfs_attr_record_move_away(search.get(), 0) == 0);
}

void CNtfsWriter::CreateMany(Node folder, int count) {
    const auto parent = OpenInode(volume_, folder);
    for (int number = 0; number < count; ++number) {
        CreateIn(*parent, L"file" + std::to_wstring(number) + L".dat", S_IFREG, [&](ntfs_inode& inode) {
            Require(ntfs_attr_truncate_solid(OpenData(inode, L"").get(), volume_.cluster_size) == 0);
        });
    }
}

}  // namespace Rig
