#include "KorvaneLib/analysis/ntfs/RecordTable.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

#include "KorvaneLib/volume/files/FileCollection.h"

namespace {
constexpr CRecordTable::Index kNone = NtfsAnalysisRecord::kNone;
constexpr size_t kExtentsPerPage = 4096;
}  // namespace

std::span<const SFileFragment> CExtentStore::Store(const ExtentList& extents) {
    const auto count = static_cast<size_t>(extents.ExtentCount());
    if (count == 0)
        return {};
    if (pages_.empty() || pages_.back().capacity() - pages_.back().size() < count)
        pages_.emplace_back().reserve(std::max(kExtentsPerPage, count));
    std::vector<SFileFragment>& page = pages_.back();
    page.insert(page.end(), extents.begin(), extents.end());
    return std::span<const SFileFragment>{page}.last(count);
}

// Calls enter before and leave after each record's children. It follows the links instead of recursing, since folders
// nest deeper than a stack holds.
template <typename Enter, typename Leave>
void CRecordTable::WalkSubtree(Index top, Enter enter, Leave leave) const {
    for (Index current = top;;) {
        enter(current);
        if (records_[current].firstChild != kNone) {
            current = records_[current].firstChild;
            continue;
        }
        for (leave(current); current != top && records_[current].nextSibling == kNone; leave(current))
            current = records_[current].parent;
        if (current == top)
            return;
        current = records_[current].nextSibling;
    }
}

void CRecordTable::AddFile(Index number, const SFile& file, Ntfs::RecordNumber parent) {
    Store(number, file, parent);
    if (number == kRoot)
        MarkSubtreeConnected(kRoot);
    else
        LinkRecordToParent(number);
}

void CRecordTable::AddStream(const SFile& stream, Ntfs::RecordNumber parent) {
    records_.emplace_back();
    Store(static_cast<Index>(records_.size() - 1), stream, parent);
}

void CRecordTable::LinkStreams() {
    for (Index number = recordCount_; number < records_.size(); ++number)
        LinkRecordToParent(number);
}

bool CRecordTable::HasRoot() const {
    return kRoot < recordCount_ && records_[kRoot].isDirectory;
}

std::vector<CRecordTable::Index> CRecordTable::TakeConnected() {
    return std::exchange(connected_, {});
}

SFile CRecordTable::GetFile(Index number) const {
    const NtfsAnalysisRecord& record = records_[number];
    return {.name = std::wstring{record.name},
            .isDirectory = record.isDirectory,
            .sizeUnknown = record.sizeUnknown,
            .size = record.size,
            .extents = record.extentsLoaded ? ExtentList({record.extents, record.extents + record.extentCount})
                                            : ExtentList()};
}

void CRecordTable::SetContents(Index number, const SFile& file) {
    NtfsAnalysisRecord& record = records_[number];
    record.size = file.size;
    record.sizeUnknown = file.sizeUnknown;
    record.extentsLoaded = file.extents.IsLoaded();
    const std::span<const SFileFragment> extents = extents_.Store(file.extents);
    record.extents = extents.data();
    record.extentCount = static_cast<uint32_t>(extents.size());
}

std::wstring CRecordTable::BuildRecordPath(Index number) const {
    if (number == kRoot)
        return L"\\";
    std::wstring path;
    for (; number != kRoot; number = records_[number].parent) {
        path.append(records_[number].name.rbegin(), records_[number].name.rend());
        path += L'\\';
    }
    std::ranges::reverse(path);
    return path;
}

void CRecordTable::StartFileCollection(FileCollection& collection) {
    const std::lock_guard lock(collection);
    collection.AdoptNames(std::move(names_));
    collection.BeginFilling();
    try {
        const std::vector<SLaterExtents> later = AddConnectedItems(collection);
        // The records are the larger part of the table, and the fragments the larger part of the collection.
        records_ = std::deque<NtfsAnalysisRecord>();
        const size_t first = collection.Items().size() - later.size();
        for (size_t n = 0; n < later.size(); ++n) {
            collection.AddLaterFragments(collection.Items()[first + n], later[n].loaded,
                                         {later[n].extents, later[n].count});
        }
    } catch (...) {
        Release();
        collection.Clear();  // rather than a part of the files, which nobody could tell from all of them
        throw;
    }
    Release();
}

// In the order of the walk, which is that of the collection's items.
std::vector<CRecordTable::SLaterExtents> CRecordTable::AddConnectedItems(FileCollection& collection) const {
    std::vector<SLaterExtents> later;
    later.reserve(records_.size());
    const FileCollection::Item* folder = nullptr;
    WalkSubtree(
        kRoot,
        [&](Index number) {
            const NtfsAnalysisRecord& record = records_[number];
            folder = &collection.AddFileView({.name = record.name,
                                              .isDirectory = record.isDirectory,
                                              .size = record.size,
                                              .extentsLoaded = true,  // with none yet: they follow
                                              .nameIsAdopted = true},
                                             folder);
            later.push_back({record.extents, record.extentCount, record.extentsLoaded});
        },
        [&](Index) { folder = folder->parent; });
    return later;
}

void CRecordTable::Release() {
    recordCount_ = 0;
    records_ = std::deque<NtfsAnalysisRecord>();
    extents_ = CExtentStore();
    connected_ = std::vector<Index>();
}

void CRecordTable::Store(Index number, const SFile& file, Ntfs::RecordNumber parent) {
    NtfsAnalysisRecord& record = records_[number];
    record.name = names_.Store(file.name);
    record.isDirectory = file.isDirectory;
    record.parent = parent < recordCount_ && parent != number ? static_cast<Index>(parent) : kNone;
    SetContents(number, file);
}

void CRecordTable::LinkRecordToParent(Index number) {
    if (records_[number].parent == kNone)
        return;
    NtfsAnalysisRecord& parent = records_[records_[number].parent];
    if (parent.lastChild == kNone)
        parent.firstChild = number;
    else
        records_[parent.lastChild].nextSibling = number;
    parent.lastChild = number;

    if (parent.connected)
        MarkSubtreeConnected(number);
}

void CRecordTable::MarkSubtreeConnected(Index top) {
    WalkSubtree(
        top, [this](Index number) { records_[number].connected = true; },
        [this](Index number) { connected_.push_back(number); });
}
