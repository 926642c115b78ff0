#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KorvaneLib/analysis/ntfs/format/FileRecord.h"
#include "KorvaneLib/volume/files/File.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "KorvaneLib/volume/files/NamePool.h"

// One file of the table, packed tightly because there are millions.
struct NtfsAnalysisRecord {
    using Index = uint32_t;
    static constexpr Index kNone = UINT32_MAX;

    std::wstring_view name;
    int64_t size = 0;
    const SFileFragment* extents = nullptr;
    uint32_t extentCount = 0;

    Index parent = kNone;
    Index firstChild = kNone;
    Index lastChild = kNone;
    Index nextSibling = kNone;

    bool connected = false;  // its chain of parents is known to reach the root
    bool isDirectory = false;
    bool extentsLoaded = false;
    bool sizeUnknown = false;

    bool IsStream() const { return name.find(L':') != std::wstring_view::npos; }
};

// Keeps the extents of millions of files without a heap block for each. A file's extents lie together, and stay where
// they are while the store lives.
class CExtentStore {
public:
    std::span<const SFileFragment> Store(const ExtentList& extents);

private:
    std::deque<std::vector<SFileFragment>> pages_;
};

// The files of an MFT by record number. They arrive in any order, and are joined into the folder tree as they do.
// Those that never find a way to the root, through a missing folder or a ring of folders, stay unconnected.
class CRecordTable {
public:
    using Index = NtfsAnalysisRecord::Index;
    static constexpr Index kRoot = 5;

    explicit CRecordTable(Index recordCount) : recordCount_(recordCount), records_(recordCount) {}

    void AddFile(Index number, const SFile& file, Ntfs::RecordNumber parent);

    // Streams get numbers behind those of the records, and join the tree only with LinkStreams.
    void AddStream(const SFile& stream, Ntfs::RecordNumber parent);
    void LinkStreams();

    bool HasRoot() const;

    // The files that became connected since the last call; a folder follows what was waiting for it.
    std::vector<Index> TakeConnected();

    const NtfsAnalysisRecord& operator[](Index number) const { return records_[number]; }
    SFile GetFile(Index number) const;
    void SetContents(Index number, const SFile& file);

    // Of a connected file, without the drive: "\folder\file", and "\" for the root.
    std::wstring BuildRecordPath(Index number) const;

    // Adds the files that are connected, and leaves the collection filling. The table is empty afterwards: it lets go
    // of its records before the collection's fragments take their memory, and the collection takes the names.
    void StartFileCollection(FileCollection& collection);

private:
    // Where the extents lie of an item that the collection holds without them.
    struct SLaterExtents {
        const SFileFragment* extents;
        uint32_t count;
        bool loaded;
    };

    void Store(Index number, const SFile& file, Ntfs::RecordNumber parent);
    std::vector<SLaterExtents> AddConnectedItems(FileCollection& collection) const;
    void Release();
    void LinkRecordToParent(Index number);
    void MarkSubtreeConnected(Index top);

    template <typename Enter, typename Leave>
    void WalkSubtree(Index top, Enter enter, Leave leave) const;

    Index recordCount_;
    std::deque<NtfsAnalysisRecord> records_;
    CExtentStore extents_;
    CNamePool names_;
    std::vector<Index> connected_;
};
