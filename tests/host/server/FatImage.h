#pragma once

#include <set>

#include "tests/host/server/ImageDrive.h"

namespace Rig {

// FAT12, FAT16 and FAT32. An image that is none of them is refused.
class CFatImage : public CImageDrive {
public:
    explicit CFatImage(const std::string& path);

    SDriveInfo Info() override { return info_; }
    std::vector<SStream> Streams(Node node) override;
    Runs RunsOf(const SStreamId& stream) override;
    void Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) override;

private:
    // A folder's clusters can move, so an entry is known by its place within its folder.
    struct SNode {
        Node folder;
        size_t entryOffset;
        uint32_t firstCluster;
        uint32_t size;
        bool isFolder;
    };

    SEntry Root() override { return {.attributes = kFolderAttribute}; }
    std::vector<SEntry> ReadFolder(Node folder) override;
    void ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) override;
    SMoveRules RulesFor(const SStreamId& stream) override;
    void Relocate(const SStreamId& stream, const SRelocation& relocation) override;

    void ReadBootSector();
    bool IsFixedRoot(Node node) const { return node == 0 && width_ != 32; }
    Bytes FolderBytes(Node folder);
    int64_t ImageOffset(Node node, int64_t offset);
    void SetFirstCluster(SNode& node, uint32_t cluster);

    uint32_t Link(uint32_t cluster) const;
    void SetLink(uint32_t cluster, uint32_t link);
    void SetChain(const Runs& runs);
    void WriteTables();

    int width_ = 0;  // Of a link, in bits.
    int64_t tablesOffset_ = 0;
    int64_t tableSize_ = 0;
    int64_t tableCount_ = 0;
    int64_t rootOffset_ = 0;
    Bytes table_;
    std::set<int64_t> changedSectors_;
    std::vector<SNode> nodes_;  // The root first.
};

}  // namespace Rig
