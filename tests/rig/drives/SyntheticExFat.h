#pragma once

#include "tests/rig/drives/MemoryFileSystem.h"

namespace Rig {

// The boot region, table, allocation bitmap, up-case table and folders of an exFAT memory drive, drawn from its files
// whenever they are read.
//
// The boot region and the table lie before the drive's first cluster, in bytes that its partition doesn't count, so
// that the drive's sizes stay those of its clusters. A file in one piece has no chain, as the stream extension says;
// others, folders among them, have chains. A folder's entries are cut where its clusters end.
class CSyntheticExFat {
public:
    static constexpr int64_t kEntryBytes = 32;

    // Some of the folders may since have been deleted. The places are found as far as the reads need them.
    CSyntheticExFat(const SDriveInfo& info, std::span<const SMemoryFile> files, std::span<const Node> folders,
                    SExFatPlaces& places, const Bytes& bitmap, const SExFatSystem& system)
        : info_(info), files_(files), folders_(folders), places_(places), bitmap_(bitmap), system_(system) {}

    // The bytes of the entries that a folder of the drive lists.
    static int64_t FolderBytes(std::span<const SMemoryFile> files, const SMemoryFile& folder, bool isRoot);
    static int64_t BitmapBytes(const SDriveInfo& info) { return (info.clusters + 7) / 8; }
    static int64_t UpCaseBytes();

    // The bytes are zeros on entry.
    void Draw(int64_t offset, std::span<uint8_t> bytes) const;

private:
    int64_t TableSectors() const;
    int64_t HeapSector() const;
    Bytes BootRegions() const;
    void DrawBootRegion(std::span<uint8_t> region) const;
    // Of the table, the bytes from the first onwards.
    void DrawTable(int64_t firstByte, std::span<uint8_t> bytes) const;
    Bytes Contents(const SMemoryFile& file, bool isRoot) const;
    const std::vector<SExFatPlaces::SLink>& Links() const;
    const std::vector<SExFatPlaces::SFolderRun>& FolderRuns() const;
    void DrawFolders(int64_t offset, std::span<uint8_t> bytes) const;
    // Whether the run holds any of the bytes from the heap's offset to the other.
    bool Meets(const SRun& run, int64_t from, int64_t to) const;
    // The contents laid from the run's first byte on, as far as the run, the contents and the bytes all reach.
    void DrawRun(const SRun& run, std::span<const uint8_t> contents, int64_t offset, std::span<uint8_t> bytes) const;

    const SDriveInfo& info_;
    std::span<const SMemoryFile> files_;
    std::span<const Node> folders_;
    SExFatPlaces& places_;
    const Bytes& bitmap_;
    const SExFatSystem& system_;
};

}  // namespace Rig
