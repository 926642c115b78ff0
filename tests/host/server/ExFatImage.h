#pragma once

#include <map>
#include <set>

#include "tests/host/server/ExFatFolder.h"
#include "tests/host/server/ImageDrive.h"

namespace Rig {

// exFAT. The geometry and the place of the allocation bitmap are read at attach, as a mounted volume keeps them; the
// table, the bitmap and the entry sets are read from the image afresh for each request.
class CExFatImage : public CImageDrive {
public:
    explicit CExFatImage(const std::string& path);

    SDriveInfo Info() override;
    void Forget() override;
    std::vector<SStream> Streams(Node node) override;
    Runs RunsOf(const SStreamId& stream) override;
    void Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) override;

private:
    // A folder's clusters can move, so a set is known by its place within its folder.
    struct SNode {
        Node folder;
        size_t setOffset;
    };

    SEntry Root() override { return {.attributes = kFolderAttribute}; }
    std::vector<SEntry> ReadFolder(Node folder) override;
    void ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) override;
    SMoveRules RulesFor(const SStreamId& stream) override;
    void Relocate(const SStreamId& stream, const SRelocation& relocation) override;

    void ReadBootSector();
    void FindBitmap();
    Node NodeAt(Node folder, size_t setOffset);
    // Read afresh, and refused when it no longer holds.
    SExFatSet SetOf(Node node);
    Bytes SetBytes(const Runs& folder, Node node, size_t size);
    void WriteSet(Node node, const Runs& runs, bool noFatChain);
    Bytes FolderBytes(Node folder);
    Runs ChainFrom(uint32_t cluster, int64_t clusters);
    void ReadRuns(const Runs& runs, int64_t offset, std::span<uint8_t> bytes);
    void WriteRuns(const Runs& runs, int64_t offset, std::span<const uint8_t> bytes);

    void LoadTable(size_t firstByte, size_t endByte);
    uint32_t Link(uint32_t cluster);
    void SetLink(uint32_t cluster, uint32_t link);
    void SetChain(const Runs& runs);
    void WriteTable();
    void MarkAllocated(const Runs& runs, bool allocated);

    int64_t tableOffset_ = 0;
    int activeTable_ = 0;  // 1 when the second table and the second bitmap are in use
    int64_t tableSize_ = 0;
    int64_t blockSize_ = 0;  // Of the table, as it is read.
    uint32_t rootCluster_ = 0;
    Runs bitmapRuns_;
    Bytes table_;               // Only the loaded blocks are of this request.
    std::vector<bool> loaded_;  // Of each block of the table.
    std::set<int64_t> changedSectors_;
    std::vector<SNode> nodes_;  // The root first.
    std::map<std::pair<Node, size_t>, Node> nodesByPlace_;
};

}  // namespace Rig
