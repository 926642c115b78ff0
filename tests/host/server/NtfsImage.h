#pragma once

#include "tests/host/server/ImageDrive.h"
#include "tests/host/server/Ntfs3g.h"

namespace Rig {

// NTFS, through libntfs-3g. An image that it cannot open is refused. A node is a record number.
class CNtfsImage : public CImageDrive {
public:
    explicit CNtfsImage(const std::string& path);

    ntfs_volume& Volume() { return *volume_; }

    SDriveInfo Info() override;
    std::vector<SEntry> List(Node folder) override;
    std::vector<SStream> Streams(Node node) override;
    Runs RunsOf(const SStreamId& stream) override;
    void Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) override;

private:
    SEntry Root() override { return root_; }
    std::vector<SEntry> ReadFolder(Node folder) override;
    void ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) override;
    SMoveRules RulesFor(const SStreamId& stream) override;
    void Relocate(const SStreamId& stream, const SRelocation& relocation) override;
    void GiveBackUnheld(const SStreamId& stream, const SRelocation& relocation);

    void Describe(SEntry& entry);
    void Mark(const Runs& runs, bool used);

    NtfsPtr<ntfs_volume> volume_;
    SEntry root_{.node = FILE_root};
};

}  // namespace Rig
