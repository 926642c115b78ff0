#include "tests/host/server/ExFatImage.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "tests/rig/drives/LittleEndian.h"
#include "tests/rig/drives/Refusal.h"
#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

constexpr uint32_t kFirstCluster = 2;
constexpr uint32_t kFree = 0;
constexpr uint32_t kEndOfChain = 0xFFFFFFFF;
constexpr size_t kBootSectorSize = 512;
constexpr int64_t kTableBlockBytes = 32 << 10;  // Read at a time, so that a long chain costs few reads.
constexpr int64_t kToTheEnd = -1;
constexpr int kSmallestSectorShift = 9, kLargestSectorShift = 12, kLargestClusterShift = 25;

}  // namespace

CExFatImage::CExFatImage(const std::string& path) : CImageDrive(path) {
    ReadBootSector();
    FindBitmap();
    Info();
}

SDriveInfo CExFatImage::Info() {
    Bytes bits(DivideRoundingUp(info_.clusters, 8));
    ReadAllocation(0, bits);
    int64_t used = 0;
    for (const uint8_t byte : bits)
        used += std::popcount(byte);
    info_.freeClusters = info_.clusters - used;
    return info_;
}

void CExFatImage::Forget() {
    ForgetFolders();
    loaded_.assign(loaded_.size(), false);
    changedSectors_.clear();
}

void CExFatImage::ReadBootSector() {
    const Bytes boot = image_.Read(0, kBootSectorSize);
    const auto field = [&](size_t offset, size_t width) -> int64_t { return LoadNumber(boot, offset, width); };
    const int sectorShift = boot[0x6C], clusterShift = sectorShift + boot[0x6D];
    RefuseIf(std::string_view(reinterpret_cast<const char*>(&boot[3]), 8) != "EXFAT   " ||
                 std::any_of(&boot[0x0B], &boot[0x40], [](uint8_t byte) { return byte != 0; }) ||
                 sectorShift < kSmallestSectorShift || sectorShift > kLargestSectorShift ||
                 clusterShift > kLargestClusterShift || field(0x6E, 1) < 1 || field(0x6E, 1) > 2,
             kUnrecognizedVolume);
    info_.sectorSize = 1u << sectorShift;
    info_.clusterSize = 1u << clusterShift;
    info_.clusters = field(0x5C, 4);
    info_.partitionBytes = image_.Size();
    info_.fileSystem = L"exFAT";
    firstClusterOffset_ = field(0x58, 4) << sectorShift;
    tableSize_ = field(0x54, 4) << sectorShift;
    // With two tables, the volume flags say which one is in use, and with it which bitmap.
    activeTable_ = field(0x6E, 1) == 2 ? static_cast<int>(field(0x6A, 2) & 1) : 0;
    tableOffset_ = (field(0x50, 4) + activeTable_ * field(0x54, 4)) << sectorShift;
    rootCluster_ = static_cast<uint32_t>(field(0x60, 4));
    const int64_t volumeEnd = std::min<int64_t>(field(0x48, 8) << sectorShift, image_.Size());
    RefuseIf(info_.clusters <= 0 || (info_.clusters + kFirstCluster) * 4 > tableSize_ ||
                 tableOffset_ + tableSize_ > volumeEnd || OffsetOf(info_.clusters) > volumeEnd ||
                 rootCluster_ < kFirstCluster || rootCluster_ >= info_.clusters + kFirstCluster,
             kUnrecognizedVolume);

    blockSize_ = std::max<int64_t>(kTableBlockBytes, info_.sectorSize);
    table_.assign(tableSize_, 0);
    loaded_.assign(DivideRoundingUp(tableSize_, blockSize_), false);
    nodes_.push_back({0, 0});
}

void CExFatImage::FindBitmap() {
    const SExFatFolder root = ParseExFatFolder(FolderBytes(0), activeTable_);
    info_.label = root.label;
    RefuseIf(root.bitmapSize < static_cast<uint64_t>(DivideRoundingUp(info_.clusters, 8)), kUnrecognizedVolume);
    bitmapRuns_ = ChainFrom(root.bitmapCluster, DivideRoundingUp(info_.clusters, 8 * int64_t{info_.clusterSize}));
}

std::vector<SEntry> CExFatImage::ReadFolder(Node folder) {
    std::vector<SEntry> entries;
    for (SExFatSet& set : ParseExFatFolder(FolderBytes(folder)).sets) {
        set.entry.node = NodeAt(folder, set.offset);
        entries.push_back(set.entry);
    }
    return entries;
}

Node CExFatImage::NodeAt(Node folder, size_t setOffset) {
    const auto [known, isNew] = nodesByPlace_.try_emplace({folder, setOffset}, nodes_.size());
    if (isNew)
        nodes_.push_back({folder, setOffset});
    return known->second;
}

Bytes CExFatImage::SetBytes(const Runs& folder, Node node, size_t size) {
    Bytes bytes(size);
    ReadRuns(folder, nodes_[node].setOffset, bytes);
    return bytes;
}

// The folder's runs are found once: each of them asks for the set of the folder above, and so on up to the root.
SExFatSet CExFatImage::SetOf(Node node) {
    RefuseIf(node == 0 || node >= nodes_.size(), kInvalidParameter);
    const Runs folder = RunsOf({nodes_[node].folder});
    const size_t size = (1 + size_t{SetBytes(folder, node, kExFatEntrySize)[1]}) * kExFatEntrySize;
    const std::optional<SExFatSet> set = ParseExFatSet(SetBytes(folder, node, size), 0);
    RefuseIf(!set, kFileNotFound);
    return *set;
}

void CExFatImage::WriteSet(Node node, const Runs& runs, bool noFatChain) {
    const Runs folder = RunsOf({nodes_[node].folder});
    Bytes set = SetBytes(folder, node, SetOf(node).size);
    StoreNumber(set, kStreamFirstCluster, 4, runs.front().lcn + kFirstCluster);
    set[kStreamFlags] =
        static_cast<uint8_t>(noFatChain ? set[kStreamFlags] | kNoFatChain : set[kStreamFlags] & ~kNoFatChain);
    StoreNumber(set, kSetChecksum, 2, SetChecksum(set));
    WriteRuns(folder, nodes_[node].setOffset, set);
}

Bytes CExFatImage::FolderBytes(Node folder) {
    Bytes bytes(Length(RunsOf({folder})) * info_.clusterSize);
    Read({folder}, 0, bytes);
    return bytes;
}

std::vector<SStream> CExFatImage::Streams(Node node) {
    if (node == 0)
        return {};
    const SExFatSet set = SetOf(node);
    return set.entry.IsFolder() ? std::vector<SStream>{} : std::vector<SStream>{{L"", set.entry.size}};
}

// The root has no stream extension and always a chain; any other file's length says how far its clusters go.
Runs CExFatImage::RunsOf(const SStreamId& stream) {
    if (stream.node == 0)
        return ChainFrom(rootCluster_, kToTheEnd);
    const SExFatSet set = SetOf(stream.node);
    const int64_t clusters = DivideRoundingUp(set.entry.size, info_.clusterSize);
    RefuseIf(clusters > info_.clusters, kFileCorrupt);
    if (clusters == 0 || !set.noFatChain)
        return clusters == 0 ? Runs{} : ChainFrom(set.firstCluster, clusters);
    RefuseIf(set.firstCluster < kFirstCluster || set.firstCluster - kFirstCluster > info_.clusters - clusters,
             kFileCorrupt);
    return {{set.firstCluster - kFirstCluster, clusters}};
}

Runs CExFatImage::ChainFrom(uint32_t cluster, int64_t clusters) {
    Runs runs;
    for (int64_t length = 0; clusters == kToTheEnd ? cluster != kEndOfChain : length < clusters;
         cluster = Link(cluster)) {
        RefuseIf(cluster < kFirstCluster || cluster >= info_.clusters + kFirstCluster || ++length > info_.clusters,
                 kFileCorrupt);
        Append(runs, {cluster - kFirstCluster, 1});
    }
    return runs;
}

void CExFatImage::Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) {
    ReadRuns(RunsOf(stream), offset, bytes);
}

void CExFatImage::ReadRuns(const Runs& runs, int64_t offset, std::span<uint8_t> bytes) {
    int64_t skipped = offset % info_.clusterSize;
    for (const SRun& run : Slice(runs, offset / info_.clusterSize)) {
        const size_t size = std::min<size_t>(run.count * info_.clusterSize - skipped, bytes.size());
        std::ranges::copy(image_.Read(OffsetOf(run.lcn) + skipped, size), bytes.begin());
        bytes = bytes.subspan(size);
        skipped = 0;
    }
    RefuseIf(!bytes.empty(), kFileCorrupt);
}

void CExFatImage::WriteRuns(const Runs& runs, int64_t offset, std::span<const uint8_t> bytes) {
    int64_t skipped = offset % info_.clusterSize;
    for (const SRun& run : Slice(runs, offset / info_.clusterSize)) {
        const size_t size = std::min<size_t>(run.count * info_.clusterSize - skipped, bytes.size());
        image_.Write(OffsetOf(run.lcn) + skipped, bytes.first(size));
        bytes = bytes.subspan(size);
        skipped = 0;
    }
    RefuseIf(!bytes.empty(), kFileCorrupt);
}

void CExFatImage::ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) {
    std::ranges::fill(bits, 0);
    const int64_t available = DivideRoundingUp(info_.clusters, 8) - firstByte;
    if (available > 0)
        ReadRuns(bitmapRuns_, firstByte, bits.first(std::min<size_t>(bits.size(), available)));
}

void CExFatImage::MarkAllocated(const Runs& runs, bool allocated) {
    for (const SRun& run : runs) {
        const int64_t firstByte = run.lcn / 8;
        Bytes bits(DivideRoundingUp(run.End(), 8) - firstByte);
        ReadRuns(bitmapRuns_, firstByte, bits);
        for (int64_t lcn = run.lcn; lcn < run.End(); ++lcn) {
            const auto bit = static_cast<uint8_t>(1 << lcn % 8);
            uint8_t& byte = bits[lcn / 8 - firstByte];
            byte = allocated ? byte | bit : byte & ~bit;
        }
        WriteRuns(bitmapRuns_, firstByte, bits);
    }
}

CDrive::SMoveRules CExFatImage::RulesFor(const SStreamId& stream) {
    return {.firstMovableVcn = stream.node == 0 || SetOf(stream.node).entry.IsFolder() ? 1 : 0};
}

// A file that stays in one piece keeps the way it was recorded; one that ends in several needs its links in the table.
void CExFatImage::Relocate(const SStreamId& stream, const SRelocation& relocation) {
    const bool wasUnchained = stream.node != 0 && SetOf(stream.node).noFatChain;
    const bool staysUnchained = wasUnchained && relocation.result.size() == 1;
    CopyClusters(relocation);
    if (!staysUnchained)
        SetChain(relocation.result);
    for (const SRun& run : wasUnchained ? Runs{} : relocation.sources) {
        for (int64_t lcn = run.lcn; lcn < run.End(); ++lcn)
            SetLink(lcn + kFirstCluster, kFree);
    }
    WriteTable();
    MarkAllocated({relocation.target}, true);
    if (stream.node != 0)
        WriteSet(stream.node, relocation.result, staysUnchained);
    MarkAllocated(relocation.sources, false);
}

void CExFatImage::LoadTable(size_t firstByte, size_t endByte) {
    for (size_t block = firstByte / blockSize_; block < loaded_.size() && block * blockSize_ < endByte; ++block) {
        if (loaded_[block])
            continue;
        const int64_t offset = block * blockSize_;
        const Bytes bytes = image_.Read(tableOffset_ + offset, std::min(blockSize_, tableSize_ - offset));
        std::ranges::copy(bytes, table_.begin() + offset);
        loaded_[block] = true;
    }
}

uint32_t CExFatImage::Link(uint32_t cluster) {
    const size_t offset = size_t{cluster} * 4;
    LoadTable(offset, offset + 4);
    return static_cast<uint32_t>(LoadNumber(table_, offset, 4));
}

void CExFatImage::SetLink(uint32_t cluster, uint32_t link) {
    const size_t offset = size_t{cluster} * 4;
    if (Link(cluster) == link)
        return;
    StoreNumber(table_, offset, 4, link);
    changedSectors_.insert(offset / info_.sectorSize);
}

void CExFatImage::SetChain(const Runs& runs) {
    uint32_t next = kEndOfChain;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        for (int64_t lcn = run->End() - 1; lcn >= run->lcn; --lcn) {
            SetLink(lcn + kFirstCluster, next);
            next = lcn + kFirstCluster;
        }
    }
}

void CExFatImage::WriteTable() {
    for (const int64_t sector : changedSectors_) {
        const int64_t offset = sector * info_.sectorSize;
        image_.Write(tableOffset_ + offset, std::span(table_).subspan(offset, info_.sectorSize));
    }
    changedSectors_.clear();
}

}  // namespace Rig
