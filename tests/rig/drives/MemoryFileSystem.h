#pragma once

#include <array>
#include <optional>

#include "tests/rig/drives/Bitmap.h"
#include "tests/rig/drives/Drive.h"
#include "tests/rig/drives/NameTable.h"

namespace Rig {

struct SMemoryFile {
    SEntry entry;
    Node parent = 0;
    Runs runs = {};
    bool movable = true;
    bool deleted = false;
    std::vector<Node> children = {};
};

// The clusters of an exFAT memory drive that no file holds but its own structures do.
struct SExFatSystem {
    SRun bitmap;
    SRun upCase;
};

// Where the clusters that a raw read of an exFAT drive draws from its files lie, by their first: the runs of the chains
// in the table, and those of the folders. A read then looks only at what lies in it, rather than at every file for each
// megabyte of the table that the analysis reads. Each is found when a read first needs it after the files change.
struct SExFatPlaces {
    struct SLink {
        SRun run;
        uint32_t next;  // where the run's last cluster leads
    };
    struct SFolderRun {
        SRun run;
        Node folder;
        int64_t offset;  // of the run's first byte in the folder's entries
    };

    std::optional<std::vector<SLink>> links;
    std::optional<std::vector<SFolderRun>> folderRuns;

    void Forget() {
        links.reset();
        folderRuns.reset();
    }
};

// Files that have places but no contents: they read as zeros. A layout that cannot exist is refused as invalid.
class CMemoryFileSystem : public CDrive {
public:
    explicit CMemoryFileSystem(const SLayout& layout);

    void Add(const SFileLayout& file);
    void Delete(const std::wstring& path);
    void SetLabel(const std::wstring& label) { info_.label = label; }
    // What a raw read from the offset then gives, whatever is drawn there: damage of a test's making.
    void Overwrite(int64_t offset, const Bytes& bytes) { overwritten_.emplace_back(offset, bytes); }
    std::wstring PathOf(Node node) const;

    SDriveInfo Info() override { return info_; }
    size_t ReadVolume(int64_t offset, std::span<uint8_t> bytes) override;
    std::vector<SEntry> List(Node folder) override;
    std::vector<SStream> Streams(Node node) override;
    Runs RunsOf(const SStreamId& stream) override { return files_[stream.node].runs; }
    void Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) override;

private:
    SEntry Root() override { return files_.front().entry; }
    const SEntry* Child(Node folder, std::wstring_view name) override;
    void ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) override;
    SMoveRules RulesFor(const SStreamId& stream) override;
    void Relocate(const SStreamId& stream, const SRelocation& relocation) override;

    // Makes the path, and whatever is missing above it, as folders.
    SMemoryFile& Reach(const std::wstring& path, int64_t time);
    std::optional<Node> FindChild(Node folder, std::wstring_view name) const;
    bool IsNamed(Node node, Node folder, std::wstring_view name) const;
    void Occupy(const Runs& runs);
    void Vacate(const Runs& runs);
    // Room for what exFAT keeps in clusters: its bitmap and up-case table, and the entries of folders.
    void PlaceExFatSystem();
    SRun TakeFreeRun(Runs& free, int64_t clusters);

    std::vector<SMemoryFile> files_;  // By node, the root first.
    CNameTable children_;
    Bytes bitmap_;
    SExFatSystem exFatSystem_;
    std::vector<Node> folders_;  // In the order of their nodes.
    SExFatPlaces exFatPlaces_;
    // The last two that a path led to, the root where none did: a file is mostly asked about and then opened, each
    // time by its path.
    std::array<Node, 2> lastFound_ = {};
    std::vector<std::pair<int64_t, Bytes>> overwritten_;
};

}  // namespace Rig
