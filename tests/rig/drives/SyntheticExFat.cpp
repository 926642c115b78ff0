#include "tests/rig/drives/SyntheticExFat.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "tests/rig/drives/LittleEndian.h"
#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

constexpr uint32_t kFirstCluster = 2;
constexpr uint32_t kEndOfChain = 0xFFFFFFFF;
constexpr uint32_t kMediaLink = 0xFFFFFFF8;
constexpr int64_t kBootRegionSectors = 12;
constexpr int64_t kTableSector = 2 * kBootRegionSectors;
constexpr size_t kEntry = CSyntheticExFat::kEntryBytes;
constexpr size_t kCharactersPerName = 15;
constexpr uint8_t kBitmapEntry = 0x81, kUpCaseEntry = 0x82, kLabelEntry = 0x83, kFileEntry = 0x85, kStreamEntry = 0xC0,
                  kNameEntry = 0xC1;
constexpr uint8_t kAllocationPossible = 0x01, kNoFatChain = 0x02;
constexpr uint32_t kFileAttributes = 0x37;
constexpr size_t kUpCaseCharacters = 128;

uint32_t Cluster(int64_t lcn) {
    return static_cast<uint32_t>(lcn + kFirstCluster);
}

uint16_t SetChecksum(std::span<const uint8_t> set) {
    uint16_t sum = 0;
    for (size_t i = 0; i < set.size(); ++i) {
        if (i != 2 && i != 3)
            sum = static_cast<uint16_t>((sum >> 1 | sum << 15) + set[i]);
    }
    return sum;
}

uint32_t TableChecksum(std::span<const uint8_t> bytes) {
    uint32_t sum = 0;
    for (const uint8_t byte : bytes)
        sum = (sum >> 1 | sum << 31) + byte;
    return sum;
}

wchar_t UpCase(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

Bytes UpCaseTable() {
    Bytes table(kUpCaseCharacters * 2);
    for (size_t c = 0; c < kUpCaseCharacters; ++c)
        StoreNumber(table, c * 2, 2, UpCase(static_cast<wchar_t>(c)));
    return table;
}

uint16_t NameHash(const std::wstring& name) {
    uint16_t hash = 0;
    for (const wchar_t c : name) {
        for (const auto byte : {static_cast<uint8_t>(UpCase(c)), static_cast<uint8_t>(UpCase(c) >> 8)})
            hash = static_cast<uint16_t>((hash & 1 ? 0x8000 : 0) + (hash >> 1) + byte);
    }
    return hash;
}

bool IsContiguous(const Runs& runs) {
    return runs.size() == 1 && runs.front().lcn != kHole;
}

size_t NameEntries(const std::wstring& name) {
    return (std::min<size_t>(name.size(), 255) + kCharactersPerName - 1) / kCharactersPerName;
}

int64_t AllocatedBytes(const SMemoryFile& file, uint32_t clusterSize) {
    return Length(WithoutHoles(file.runs)) * clusterSize;
}

void AppendSet(Bytes& folder, const SMemoryFile& file, uint32_t clusterSize) {
    const std::wstring name = file.entry.name.substr(0, 255);
    const size_t names = NameEntries(name);
    Bytes set((2 + names) * kEntry);
    const int64_t length = file.entry.IsFolder() ? AllocatedBytes(file, clusterSize) : file.entry.size;
    StoreNumber(set, 0, 1, kFileEntry);
    StoreNumber(set, 1, 1, 1 + names);
    StoreNumber(set, 4, 2, file.entry.attributes & kFileAttributes);
    StoreNumber(set, kEntry, 1, kStreamEntry);
    StoreNumber(set, kEntry + 1, 1, kAllocationPossible | (IsContiguous(file.runs) ? kNoFatChain : 0));
    StoreNumber(set, kEntry + 3, 1, name.size());
    StoreNumber(set, kEntry + 4, 2, NameHash(name));
    StoreNumber(set, kEntry + 8, 8, length);
    StoreNumber(set, kEntry + 20, 4, file.runs.empty() ? 0 : Cluster(file.runs.front().lcn));
    StoreNumber(set, kEntry + 24, 8, length);
    for (size_t piece = 0; piece < names; ++piece) {
        const size_t at = (2 + piece) * kEntry;
        StoreNumber(set, at, 1, kNameEntry);
        for (size_t c = 0; c < kCharactersPerName && piece * kCharactersPerName + c < name.size(); ++c)
            StoreNumber(set, at + 2 + 2 * c, 2, name[piece * kCharactersPerName + c]);
    }
    StoreNumber(set, 2, 2, SetChecksum(set));
    folder.insert(folder.end(), set.begin(), set.end());
}

}  // namespace

int64_t CSyntheticExFat::UpCaseBytes() {
    return kUpCaseCharacters * 2;
}

int64_t CSyntheticExFat::FolderBytes(std::span<const SMemoryFile> files, const SMemoryFile& folder, bool isRoot) {
    int64_t entries = isRoot ? 3 : 0;
    for (const Node child : folder.children)
        entries += 2 + static_cast<int64_t>(NameEntries(files[child].entry.name));
    return entries * kEntryBytes;
}

int64_t CSyntheticExFat::TableSectors() const {
    return DivideRoundingUp((info_.clusters + kFirstCluster) * 4, info_.sectorSize);
}

int64_t CSyntheticExFat::HeapSector() const {
    const int64_t sectorsPerCluster = info_.clusterSize / info_.sectorSize;
    return DivideRoundingUp(kTableSector + TableSectors(), sectorsPerCluster) * sectorsPerCluster;
}

// No two files share a cluster, so in the order of their starts the runs also end in order.
const std::vector<SExFatPlaces::SLink>& CSyntheticExFat::Links() const {
    if (places_.links)
        return *places_.links;
    std::vector<SExFatPlaces::SLink>& links = places_.links.emplace();
    // Each run's last cluster links to the next run, and the last of all ends the chain.
    const auto chain = [&](const Runs& runs) {
        const Runs placed = WithoutHoles(runs);
        for (size_t r = 0; r < placed.size(); ++r) {
            if (placed[r].count > 0)
                links.push_back({placed[r], r + 1 < placed.size() ? Cluster(placed[r + 1].lcn) : kEndOfChain});
        }
    };
    chain({system_.bitmap});
    chain({system_.upCase});
    for (size_t node = 0; node < files_.size(); ++node) {
        const SMemoryFile& file = files_[node];
        if (!file.deleted && (node == 0 || !IsContiguous(file.runs)))
            chain(file.runs);
    }
    std::ranges::sort(links, {}, [](const SExFatPlaces::SLink& link) { return link.run.lcn; });
    return links;
}

const std::vector<SExFatPlaces::SFolderRun>& CSyntheticExFat::FolderRuns() const {
    if (places_.folderRuns)
        return *places_.folderRuns;
    std::vector<SExFatPlaces::SFolderRun>& runs = places_.folderRuns.emplace();
    for (const Node node : folders_) {
        const SMemoryFile& folder = files_[node];
        if (!folder.entry.IsFolder() || folder.deleted)
            continue;
        int64_t offset = 0;
        for (const SRun& run : WithoutHoles(folder.runs)) {
            if (run.count > 0)
                runs.push_back({run, node, offset});
            offset += run.count * info_.clusterSize;
        }
    }
    std::ranges::sort(runs, {}, [](const SExFatPlaces::SFolderRun& run) { return run.run.lcn; });
    return runs;
}

// Only what the read meets is drawn, since the analysis reads the table and each folder in turn.
void CSyntheticExFat::Draw(int64_t offset, std::span<uint8_t> bytes) const {
    const int64_t end = offset + std::ssize(bytes);
    const int64_t tableStart = kTableSector * info_.sectorSize;
    if (offset < tableStart) {
        const Bytes regions = BootRegions();
        std::copy_n(regions.begin() + offset, std::min(end, tableStart) - offset, bytes.begin());
    }
    const int64_t tableEnd = tableStart + TableSectors() * info_.sectorSize;
    if (offset < tableEnd && end > tableStart) {
        const int64_t from = std::max(offset, tableStart);
        DrawTable(from - tableStart, bytes.subspan(static_cast<size_t>(from - offset),
                                                   static_cast<size_t>(std::min(end, tableEnd) - from)));
    }
    const int64_t heap = HeapSector() * info_.sectorSize;
    if (end <= heap)
        return;
    if (Meets(system_.bitmap, offset - heap, end - heap))
        DrawRun(system_.bitmap, std::span(bitmap_).first(static_cast<size_t>(BitmapBytes(info_))), offset - heap,
                bytes);
    if (Meets(system_.upCase, offset - heap, end - heap))
        DrawRun(system_.upCase, UpCaseTable(), offset - heap, bytes);
    DrawFolders(offset - heap, bytes);
}

void CSyntheticExFat::DrawFolders(int64_t offset, std::span<uint8_t> bytes) const {
    const int64_t end = offset + std::ssize(bytes);
    const auto& runs = FolderRuns();
    auto at = std::ranges::partition_point(
        runs, [&](const SExFatPlaces::SFolderRun& run) { return run.run.End() * info_.clusterSize <= offset; });
    std::optional<Node> drawn;  // whose entries are at hand, since a read mostly meets one folder's runs in turn
    Bytes contents;
    for (; at != runs.end() && Meets(at->run, offset, end); ++at) {
        if (drawn != at->folder) {
            contents = Contents(files_[at->folder], at->folder == 0);
            drawn = at->folder;
        }
        DrawRun(at->run,
                std::span(contents).subspan(static_cast<size_t>(std::min<int64_t>(at->offset, std::ssize(contents)))),
                offset, bytes);
    }
}

bool CSyntheticExFat::Meets(const SRun& run, int64_t from, int64_t to) const {
    return run.lcn * info_.clusterSize < to && run.End() * info_.clusterSize > from;
}

void CSyntheticExFat::DrawRun(const SRun& run, std::span<const uint8_t> contents, int64_t offset,
                              std::span<uint8_t> bytes) const {
    const int64_t start = run.lcn * info_.clusterSize;
    const int64_t from = std::max(start, offset);
    const int64_t to =
        std::min({start + run.count * info_.clusterSize, offset + std::ssize(bytes), start + std::ssize(contents)});
    for (int64_t at = from; at < to; ++at)
        bytes[static_cast<size_t>(at - offset)] = contents[static_cast<size_t>(at - start)];
}

Bytes CSyntheticExFat::Contents(const SMemoryFile& folder, bool isRoot) const {
    Bytes bytes;
    if (isRoot) {
        bytes.resize(3 * kEntry);
        StoreNumber(bytes, 0, 1, kLabelEntry);
        StoreNumber(bytes, 1, 1, std::min<size_t>(info_.label.size(), 11));
        for (size_t c = 0; c < std::min<size_t>(info_.label.size(), 11); ++c)
            StoreNumber(bytes, 2 + 2 * c, 2, info_.label[c]);
        StoreNumber(bytes, kEntry, 1, kBitmapEntry);
        StoreNumber(bytes, kEntry + 20, 4, Cluster(system_.bitmap.lcn));
        StoreNumber(bytes, kEntry + 24, 8, BitmapBytes(info_));
        StoreNumber(bytes, 2 * kEntry, 1, kUpCaseEntry);
        StoreNumber(bytes, 2 * kEntry + 4, 4, TableChecksum(UpCaseTable()));
        StoreNumber(bytes, 2 * kEntry + 20, 4, Cluster(system_.upCase.lcn));
        StoreNumber(bytes, 2 * kEntry + 24, 8, UpCaseBytes());
    }
    for (const Node child : folder.children)
        AppendSet(bytes, files_[child], info_.clusterSize);
    return bytes;
}

// The main boot region and its copy.
Bytes CSyntheticExFat::BootRegions() const {
    Bytes regions(static_cast<size_t>(kTableSector * info_.sectorSize));
    const auto region = static_cast<size_t>(kBootRegionSectors * info_.sectorSize);
    DrawBootRegion(std::span(regions).first(region));
    std::copy_n(regions.begin(), region, regions.begin() + region);
    return regions;
}

void CSyntheticExFat::DrawBootRegion(std::span<uint8_t> region) const {
    const int64_t sectorsPerCluster = info_.clusterSize / info_.sectorSize;
    const SMemoryFile& root = files_.front();
    const std::span<uint8_t> sector = region.first(info_.sectorSize);
    std::ranges::copy(std::string_view("\xEB\x76\x90"
                                       "EXFAT   "),
                      sector.begin());
    StoreNumber(sector, 0x48, 8, HeapSector() + info_.clusters * sectorsPerCluster);
    StoreNumber(sector, 0x50, 4, kTableSector);
    StoreNumber(sector, 0x54, 4, TableSectors());
    StoreNumber(sector, 0x58, 4, HeapSector());
    StoreNumber(sector, 0x5C, 4, info_.clusters);
    StoreNumber(sector, 0x60, 4, Cluster(root.runs.front().lcn));
    StoreNumber(sector, 0x68, 2, 0x0100);
    StoreNumber(sector, 0x6C, 1, std::countr_zero(info_.sectorSize));
    StoreNumber(sector, 0x6D, 1, std::countr_zero(static_cast<uint64_t>(sectorsPerCluster)));
    StoreNumber(sector, 0x6E, 1, 1);
    StoreNumber(sector, 0x6F, 1, 0x80);
    StoreNumber(sector, 0x1FE, 2, 0xAA55);
    for (int64_t s = 1; s < 9; ++s)
        StoreNumber(region, static_cast<size_t>((s + 1) * info_.sectorSize - 2), 2, 0xAA55);
    uint32_t sum = 0;
    const size_t summed = static_cast<size_t>((kBootRegionSectors - 1) * info_.sectorSize);
    for (size_t i = 0; i < summed; ++i) {
        if (i != 0x6A && i != 0x6B && i != 0x70)
            sum = (sum >> 1 | sum << 31) + region[i];
    }
    for (size_t at = summed; at < region.size(); at += 4)
        StoreNumber(region, at, 4, sum);
}

void CSyntheticExFat::DrawTable(int64_t firstByte, std::span<uint8_t> bytes) const {
    const int64_t firstEntry = firstByte / 4, endEntry = DivideRoundingUp(firstByte + std::ssize(bytes), 4);
    const auto link = [&](int64_t entry, uint32_t to) {
        for (int64_t i = 0; i < 4; ++i) {
            if (const int64_t at = entry * 4 + i - firstByte; at >= 0 && at < std::ssize(bytes))
                bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(to >> (8 * i));
        }
    };
    link(0, kMediaLink);
    link(1, kEndOfChain);
    // Each cluster links to the next of its run, and the last of a run to where the run leads.
    const int64_t firstLcn = firstEntry - kFirstCluster, endLcn = endEntry - kFirstCluster;
    const auto& links = Links();
    for (auto at = std::ranges::partition_point(
             links, [&](const SExFatPlaces::SLink& link) { return link.run.End() <= firstLcn; });
         at != links.end() && at->run.lcn < endLcn; ++at) {
        const SRun& run = at->run;
        for (int64_t lcn = std::max(run.lcn, firstLcn); lcn < std::min(run.End(), endLcn); ++lcn)
            link(lcn + kFirstCluster, lcn + 1 == run.End() ? at->next : Cluster(lcn + 1));
    }
}

}  // namespace Rig
