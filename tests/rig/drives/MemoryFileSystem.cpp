#include "tests/rig/drives/MemoryFileSystem.h"

#include <algorithm>

#include "tests/rig/drives/Refusal.h"
#include "tests/rig/drives/Runs.h"
#include "tests/rig/drives/SyntheticExFat.h"
#include "tests/rig/drives/SyntheticFat.h"
#include "tests/rig/drives/SyntheticMft.h"

namespace Rig {

CMemoryFileSystem::CMemoryFileSystem(const SLayout& layout) : bitmap_(DivideRoundingUp(layout.clusters, 8)) {
    info_ = {.fileSystem = layout.fileSystem == EFileSystem::Fat     ? L"FAT32"
                           : layout.fileSystem == EFileSystem::ExFat ? L"exFAT"
                                                                     : L"NTFS",
             .label = layout.label,
             .clusterSize = layout.clusterSize,
             .clusters = layout.clusters,
             .freeClusters = layout.clusters,
             .partitionBytes = layout.clusters * layout.clusterSize,
             .recordSize = CSyntheticMft::kRecordSize,
             .mftLcn = CSyntheticMft::FirstCluster(layout.clusterSize),
             .mftZone = layout.mftZone};
    Occupy(layout.reserved);
    files_.push_back({.entry = {.attributes = kFolderAttribute}});
    folders_.push_back(0);
    children_.Reserve(layout.files.size());
    for (const SFileLayout& file : layout.files)
        Add(file);
    if (info_.IsExFat())
        PlaceExFatSystem();
    for (const SRun& run : layout.shownFree) {
        RefuseIf(run.lcn < 0 || run.End() > info_.clusters, kInvalidParameter);
        MarkClusters(bitmap_, run, false);
    }
}

void CMemoryFileSystem::Add(const SFileLayout& layout) {
    exFatPlaces_.Forget();
    SMemoryFile& file = Reach(layout.path, layout.time);
    RefuseIf(!file.runs.empty(), kInvalidParameter);
    Occupy(layout.runs);
    for (const SRun& run : layout.runs)
        Append(file.runs, run);
    file.movable = layout.mobility == EMobility::Movable;
    file.entry.locked = layout.mobility == EMobility::Locked;
    if (!layout.path.ends_with(L'\\')) {
        const bool sparse = std::ranges::count(layout.runs, kHole, &SRun::lcn) > 0;
        file.entry.attributes = kArchiveAttribute | (sparse ? kSparseAttribute : 0);
        file.entry.size = layout.size.value_or(Length(file.runs) * info_.clusterSize);
    }
    file.entry.attributes |= layout.attributes;
}

SMemoryFile& CMemoryFileSystem::Reach(const std::wstring& path, int64_t time) {
    Node node = 0;
    for (size_t start = path.starts_with(L'\\') ? 1 : 0; start < path.size();) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring name = path.substr(start, end - start);
        const std::optional<Node> found = FindChild(node, name);
        if (!found) {
            const Node child = files_.size();
            children_.Insert(CNameTable::HashOf(node, name), child);
            files_[node].children.push_back(child);
            files_.push_back({.entry = {child, name, kFolderAttribute, 0, time, time, time}, .parent = node});
            if (end < path.size())
                folders_.push_back(child);
        }
        node = found.value_or(files_.size() - 1);
        start = end + 1;
    }
    return files_[node];
}

void CMemoryFileSystem::Delete(const std::wstring& path) {
    SMemoryFile& file = files_[Find(path).node];
    RefuseIf(!file.children.empty(), kInvalidParameter);
    Vacate(file.runs);
    file.runs.clear();
    file.deleted = true;
    exFatPlaces_.Forget();
    children_.Erase(CNameTable::HashOf(file.parent, file.entry.name), file.entry.node);
    std::erase(files_[file.parent].children, file.entry.node);
}

std::wstring CMemoryFileSystem::PathOf(Node node) const {
    const SMemoryFile& file = files_[node];
    return file.parent == 0 ? file.entry.name : PathOf(file.parent) + L'\\' + file.entry.name;
}

// The free runs are found once: a scan of the whole bitmap for each folder grew with the square of the drive.
void CMemoryFileSystem::PlaceExFatSystem() {
    Runs free = FindFreeRuns(bitmap_, info_.clusters);
    exFatSystem_.bitmap = TakeFreeRun(free, DivideRoundingUp(CSyntheticExFat::BitmapBytes(info_), info_.clusterSize));
    exFatSystem_.upCase = TakeFreeRun(free, DivideRoundingUp(CSyntheticExFat::UpCaseBytes(), info_.clusterSize));
    for (const Node node : folders_) {
        SMemoryFile& folder = files_[node];
        if (folder.runs.empty()) {
            const int64_t bytes = CSyntheticExFat::FolderBytes(files_, folder, node == 0);
            folder.runs.push_back(TakeFreeRun(free, std::max<int64_t>(DivideRoundingUp(bytes, info_.clusterSize), 1)));
        }
    }
}

// The first of the free runs that is long enough gives its start.
SRun CMemoryFileSystem::TakeFreeRun(Runs& free, int64_t clusters) {
    const auto room = std::ranges::find_if(free, [&](const SRun& run) { return run.count >= clusters; });
    RefuseIf(room == free.end(), kInvalidParameter);
    const SRun run{room->lcn, clusters};
    room->lcn += clusters;
    room->count -= clusters;
    Occupy({run});
    return run;
}

size_t CMemoryFileSystem::ReadVolume(int64_t offset, std::span<uint8_t> bytes) {
    std::ranges::fill(bytes, 0);
    if (info_.IsExFat())
        CSyntheticExFat(info_, files_, folders_, exFatPlaces_, bitmap_, exFatSystem_).Draw(offset, bytes);
    else if (info_.IsFat())
        CSyntheticFat(info_, files_, bitmap_).Draw(offset, bytes);
    else
        CSyntheticMft(info_, files_).Draw(offset, bytes);
    for (const auto& [at, damage] : overwritten_) {
        for (size_t i = 0; i < damage.size(); ++i) {
            if (at + static_cast<int64_t>(i) >= offset && at + static_cast<int64_t>(i) < offset + std::ssize(bytes))
                bytes[static_cast<size_t>(at + static_cast<int64_t>(i) - offset)] = damage[i];
        }
    }
    return bytes.size();
}

std::vector<SEntry> CMemoryFileSystem::List(Node folder) {
    std::vector<SEntry> entries;
    for (const Node child : files_[folder].children)
        entries.push_back(files_[child].entry);
    return entries;
}

std::vector<SStream> CMemoryFileSystem::Streams(Node node) {
    const SEntry& entry = files_[node].entry;
    return entry.IsFolder() ? std::vector<SStream>{} : std::vector<SStream>{{{}, entry.size}};
}

void CMemoryFileSystem::Read(const SStreamId&, int64_t, std::span<uint8_t> bytes) {
    std::ranges::fill(bytes, 0);
}

// On a large drive each search of the table, and the reads of the file and its name that tell it is the one, miss the
// processor's cache, while the files found last are still in it.
const SEntry* CMemoryFileSystem::Child(Node folder, std::wstring_view name) {
    for (const Node node : lastFound_) {
        if (IsNamed(node, folder, name))
            return &files_[node].entry;
    }
    const std::optional<Node> found = FindChild(folder, name);
    if (!found)
        return nullptr;
    lastFound_ = {*found, lastFound_[0]};
    return &files_[*found].entry;
}

std::optional<Node> CMemoryFileSystem::FindChild(Node folder, std::wstring_view name) const {
    return children_.Find(CNameTable::HashOf(folder, name), [&](Node node) { return IsNamed(node, folder, name); });
}

// The root is nobody's child, and a deleted file has left its folder.
bool CMemoryFileSystem::IsNamed(Node node, Node folder, std::wstring_view name) const {
    const SMemoryFile& file = files_[node];
    return node != 0 && !file.deleted && file.parent == folder && AreEqualFolded(file.entry.name, name);
}

void CMemoryFileSystem::ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) {
    std::copy_n(bitmap_.begin() + firstByte, bits.size(), bits.begin());
}

CDrive::SMoveRules CMemoryFileSystem::RulesFor(const SStreamId& stream) {
    const SMemoryFile& file = files_[stream.node];
    if (!file.movable || file.deleted)
        return kNeverMoves;
    return {.firstMovableVcn = info_.IsFat() && file.entry.IsFolder() ? 1 : 0,
            .unit = file.entry.attributes & kSparseAttribute ? kCompressionUnit : 1};
}

void CMemoryFileSystem::Relocate(const SStreamId& stream, const SRelocation& relocation) {
    Occupy({relocation.target});
    Vacate(relocation.sources);
    files_[stream.node].runs = relocation.result;
    exFatPlaces_.Forget();
}

void CMemoryFileSystem::Occupy(const Runs& runs) {
    for (const SRun& run : WithoutHoles(runs)) {
        RefuseIf(run.lcn < 0 || run.End() > info_.clusters || !AreFree(bitmap_, run), kInvalidParameter);
        MarkClusters(bitmap_, run, true);
        info_.freeClusters -= run.count;
    }
}

void CMemoryFileSystem::Vacate(const Runs& runs) {
    for (const SRun& run : WithoutHoles(runs)) {
        MarkClusters(bitmap_, run, false);
        info_.freeClusters += run.count;
    }
}

}  // namespace Rig
