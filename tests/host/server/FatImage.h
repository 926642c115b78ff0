#pragma once

#include <map>
#include <set>

#include "tests/host/server/ImageDrive.h"

namespace Rig {

// FAT12, FAT16 and FAT32. An image that is none of them is refused. The geometry is the one read at attach, as a
// mounted volume keeps it; the table and the folder entries are read from the image afresh for each request, so that
// what a test changes on an attached image is what the next request sees, and what a move writes back.
class CFatImage : public CImageDrive {
public:
    explicit CFatImage(const std::string& path);

    SDriveInfo Info() override;
    void Forget() override;
    std::vector<SStream> Streams(Node node) override;
    Runs RunsOf(const SStreamId& stream) override;
    void Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) override;

private:
    // A folder's clusters can move, so an entry is known by its place within its folder.
    struct SNode {
        Node folder;
        size_t entryOffset;
    };
    // What the entry says now.
    struct SNodeEntry {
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
    Node NodeAt(Node folder, size_t entryOffset);
    SNodeEntry EntryOf(Node node);
    Bytes FolderBytes(Node folder);
    Runs ChainOf(Node node);
    int64_t ImageOffset(Node node, int64_t offset);
    void SetFirstCluster(Node node, uint32_t cluster);

    void LoadTable(size_t firstByte, size_t endByte);
    uint32_t Link(uint32_t cluster);
    void SetLink(uint32_t cluster, uint32_t link);
    void SetChain(const Runs& runs);
    void WriteTables();

    int width_ = 0;  // Of a link, in bits.
    int64_t tablesOffset_ = 0;
    int64_t tableSize_ = 0;
    int64_t tableCount_ = 0;
    int64_t rootOffset_ = 0;
    int64_t blockSize_ = 0;  // Of the table, as it is read.
    uint32_t rootCluster_ = 0;
    Bytes table_;               // Of the active table; only the loaded blocks are of this request.
    std::vector<bool> loaded_;  // Of each block of the table.
    std::set<int64_t> changedSectors_;
    std::vector<SNode> nodes_;  // The root first.
    std::map<std::pair<Node, size_t>, Node> nodesByPlace_;
    // Of this request, until a move: each entry's place is found through the runs of every folder above it.
    std::map<Node, Runs> runs_;
};

}  // namespace Rig
