#pragma once

#include <sys/stat.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "tests/rig/drives/IDrive.h"
#include "tests/rig/drives/Refusal.h"

// libntfs-3g's headers expect the configuration that it was built with, and define min and max.
#define HAVE_CLOCK_GETTIME 1
#define HAVE_SYS_STAT_H 1
extern "C" {
#include <ntfs-3g/attrib.h>
#include <ntfs-3g/bitmap.h>
#include <ntfs-3g/dir.h>
#include <ntfs-3g/volume.h>
}
#undef min
#undef max

namespace Rig {

// Closing an inode writes it back. The MFT's own stays open with the volume, which reads through its runs.
struct SNtfsCloser {
    void operator()(ntfs_volume* volume) const { ntfs_umount(volume, TRUE); }
    void operator()(ntfs_attr_search_ctx* search) const { ntfs_attr_put_search_ctx(search); }
    void operator()(ntfs_inode* inode) const {
        if (inode != inode->vol->mft_ni)
            ntfs_inode_close(inode);
    }
    void operator()(ntfs_attr* attribute) const {
        if (attribute != attribute->ni->vol->mft_na)
            ntfs_attr_close(attribute);
    }
};

template <typename T>
using NtfsPtr = std::unique_ptr<T, SNtfsCloser>;

template <typename T>
NtfsPtr<T> Own(T* pointer) {
    RefuseIf(!pointer, kFileCorrupt);
    return NtfsPtr<T>(pointer);
}

inline NtfsPtr<ntfs_inode> OpenInode(ntfs_volume& volume, Node node) {
    return Own(node == FILE_MFT ? volume.mft_ni : ntfs_inode_open(&volume, node));
}

inline std::vector<ntfschar> ToNtfsName(const std::wstring& name) {
    return {name.begin(), name.end()};
}

inline NtfsPtr<ntfs_attr> OpenData(ntfs_inode& inode, const std::wstring& name) {
    if (inode.mft_no == FILE_MFT && name.empty())
        return Own(inode.vol->mft_na);
    return Own(ntfs_attr_open(&inode, AT_DATA, name.empty() ? AT_UNNAMED : ToNtfsName(name).data(), name.size()));
}

}  // namespace Rig
