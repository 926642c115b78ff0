#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "KorvaneLib/analysis/fat/FatFolder.h"
#include "KorvaneLib/analysis/fat/FatTable.h"
#include "KorvaneLib/volume/files/ExtentList.h"

class CVolume;

namespace Fat {

// A file or folder as the walk meets it, with what the file system says of it.
struct SWalkedFile {
    uint32_t folderSerial = 0;
    const ExtentList* folderExtents = nullptr;  // null for the root, or for a folder that the file system didn't locate
    bool isRoot = false;
    std::wstring_view name;
    uint32_t firstCluster = 0;  // where the file system says it begins
    bool isDirectory = false;
    int64_t size = 0;
};

// What the checks of a FAT or exFAT volume ask of its layout, read straight from the volume.
class CVolumeLayout {
public:
    CVolumeLayout(const CVolumeLayout&) = delete;
    CVolumeLayout& operator=(const CVolumeLayout&) = delete;
    virtual ~CVolumeLayout() = default;

    const SGeometry& Geometry() const { return geometry_; }
    bool IsCluster(uint32_t number) const {
        return number >= kFirstCluster && number < geometry_.clusters + kFirstCluster;
    }

    // The clusters that the volume's own structures give the file, from its first, at most so many; with the damage
    // that ended them early, if any.
    virtual SChain ClustersOf(const SWalkedFile& file, size_t mostClusters) = 0;
    virtual bool IsFree(uint32_t cluster) const = 0;
    // By cluster number, whether a chain of the table links to it, which makes it the middle of that chain.
    virtual std::vector<bool> ClustersLinkedTo() const = 0;
    // The clusters that a chain links to though they are free.
    virtual std::vector<uint32_t> FreeClustersLinkedTo() const = 0;
    // The first clusters that the live entries of a folder's bytes name, in the order of the entries; 0 for none.
    virtual std::vector<uint32_t> FirstClustersOfEntries(std::span<const uint8_t> folder) const = 0;
    // Whether a folder's first cluster begins as the folder that the file system says lies there.
    virtual EOwnEntry FindOwnEntry(std::span<const uint8_t> firstCluster, uint32_t cluster) const = 0;
    virtual int64_t MostFolderBytes() const = 0;
    // The clusters of the volume's own structures that lie among the files', which no file may share.
    virtual std::vector<uint32_t> SystemClusters() const { return {}; }
    // Whether the table holds links that mean nothing, of files that the walk may not have come to yet; the links are
    // then only known for what they are once it has seen every file.
    virtual bool HasLinksOfUnseenMeaning() const { return false; }

    // A folder's bytes: those of the root's own region when there are no extents, else those of the extents, at most
    // so many.
    std::vector<uint8_t> ReadFolderBytes(const ExtentList& extents, int64_t mostBytes) const;

protected:
    CVolumeLayout(const CVolume& volume, const SGeometry& geometry) : volume_(volume), geometry_(geometry) {}

    // Whole sectors from the cluster's start.
    std::vector<uint8_t> ReadClusters(uint32_t first, int64_t clusters) const;

    const CVolume& volume_;
    const SGeometry geometry_;
};

// Reads the boot sector, and the structures that say where the files lie, straight from the volume. A volume whose
// layout can't be, or disagrees with what the file system says of its clusters, is thrown as an unrecognized volume; a
// read that keeps failing, as its own HRESULT.
std::unique_ptr<CVolumeLayout> ReadVolumeLayout(const CVolume& volume);

// The whole and the remainder of a byte count in clusters.
inline int64_t ClustersFor(const SGeometry& geometry, int64_t bytes) {
    return (bytes + geometry.clusterSize - 1) / geometry.clusterSize;
}

}  // namespace Fat
