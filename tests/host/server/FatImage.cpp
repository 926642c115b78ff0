#include "tests/host/server/FatImage.h"

#include <algorithm>
#include <bit>

#include "tests/host/server/FatFolder.h"
#include "tests/rig/drives/LittleEndian.h"
#include "tests/rig/drives/Refusal.h"
#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

constexpr uint32_t kFirstCluster = 2;
constexpr uint32_t kFree = 0;
constexpr uint32_t kEndOfChain = 0x0FFFFFFF;
constexpr int64_t kMostFat12Clusters = 4084;
constexpr size_t kBootSectorSize = 512;
constexpr int64_t kTableBlockBytes = 32 << 10;  // Read at a time, so that a long chain costs few reads.

// Where a link lies in the table. FAT32 keeps the top four bits for itself.
struct SLinkField {
    SLinkField(uint32_t cluster, int width)
        : offset(size_t{cluster} * width / 8),
          bytes(width == 32 ? 4 : 2),
          shift(size_t{cluster} * width % 8),
          mask(kEndOfChain & ((uint64_t{1} << width) - 1)) {}

    size_t offset, bytes, shift;
    uint64_t mask;
};

}  // namespace

CFatImage::CFatImage(const std::string& path) : CImageDrive(path) {
    ReadBootSector();
    info_.label = ParseFatFolder(FolderBytes(0)).label;
    Info();
}

SDriveInfo CFatImage::Info() {
    info_.freeClusters = 0;
    for (int64_t lcn = 0; lcn < info_.clusters; ++lcn)
        info_.freeClusters += Link(lcn + kFirstCluster) == kFree;
    return info_;
}

void CFatImage::Forget() {
    ForgetFolders();
    runs_.clear();
    loaded_.assign(loaded_.size(), false);
    changedSectors_.clear();
}

void CFatImage::ReadBootSector() {
    const Bytes boot = image_.Read(0, kBootSectorSize);
    const auto field = [&](size_t offset, size_t width) -> int64_t { return LoadNumber(boot, offset, width); };
    const int64_t sectorSize = field(0x0B, 2);
    const bool isFat32 = field(0x16, 2) == 0;
    info_.sectorSize = sectorSize;
    info_.clusterSize = sectorSize * field(0x0D, 1);
    tablesOffset_ = sectorSize * field(0x0E, 2);
    tableCount_ = field(0x10, 1);
    tableSize_ = sectorSize * (isFat32 ? field(0x24, 4) : field(0x16, 2));
    RefuseIf(info_.sectorSize < kBootSectorSize || !std::has_single_bit(info_.clusterSize) || tableCount_ == 0 ||
                 tableSize_ > image_.Size(),
             kUnrecognizedVolume);

    rootOffset_ = tablesOffset_ + tableCount_ * tableSize_;
    firstClusterOffset_ = rootOffset_ + DivideRoundingUp(field(0x11, 2) * kFatEntrySize, sectorSize) * sectorSize;
    const int64_t volumeSize = sectorSize * (field(0x13, 2) ? field(0x13, 2) : field(0x20, 4));
    info_.clusters = (volumeSize - firstClusterOffset_) / info_.clusterSize;
    info_.partitionBytes = image_.Size();
    info_.fileSystem = isFat32 ? L"FAT32" : L"FAT";
    width_ = isFat32 ? 32 : info_.clusters > kMostFat12Clusters ? 16 : 12;
    RefuseIf(info_.clusters <= 0 || (info_.clusters + kFirstCluster) * width_ > tableSize_ * 8, kUnrecognizedVolume);

    // FAT32 may have switched mirroring off, and then names the one table that counts.
    if (constexpr int kUnmirrored = 0x80, kActiveTable = 0x0F; isFat32 && field(0x28, 2) & kUnmirrored) {
        tablesOffset_ += (field(0x28, 2) & kActiveTable) * tableSize_;
        tableCount_ = 1;
    }
    blockSize_ = sectorSize * std::max<int64_t>(kTableBlockBytes / sectorSize, 1);
    table_.assign(tableSize_, 0);
    loaded_.assign(DivideRoundingUp(tableSize_, blockSize_), false);
    rootCluster_ = static_cast<uint32_t>(isFat32 ? field(0x2C, 4) : 0);
    nodes_.push_back({0, 0});
}

std::vector<SEntry> CFatImage::ReadFolder(Node folder) {
    std::vector<SEntry> entries;
    for (auto& [entry, offset, firstCluster] : ParseFatFolder(FolderBytes(folder)).entries) {
        entry.node = NodeAt(folder, offset);
        entries.push_back(entry);
    }
    return entries;
}

Node CFatImage::NodeAt(Node folder, size_t entryOffset) {
    const auto [known, isNew] = nodesByPlace_.try_emplace({folder, entryOffset}, nodes_.size());
    if (isNew)
        nodes_.push_back({folder, entryOffset});
    return known->second;
}

CFatImage::SNodeEntry CFatImage::EntryOf(Node node) {
    if (node == 0)
        return {rootCluster_, 0, true};
    RefuseIf(node >= nodes_.size(), kInvalidParameter);
    const Bytes slot = image_.Read(ImageOffset(nodes_[node].folder, nodes_[node].entryOffset), kFatEntrySize);
    RefuseIf(!IsFileEntry(slot), kFileNotFound);
    const SFatEntry parsed = ParseFatEntry(slot, nodes_[node].entryOffset);
    return {width_ == 32 ? parsed.firstCluster : parsed.firstCluster & 0xFFFF, static_cast<uint32_t>(parsed.entry.size),
            parsed.entry.IsFolder()};
}

Bytes CFatImage::FolderBytes(Node folder) {
    if (IsFixedRoot(folder))
        return image_.Read(rootOffset_, firstClusterOffset_ - rootOffset_);
    Bytes bytes(Length(RunsOf({folder})) * info_.clusterSize);
    Read({folder}, 0, bytes);
    return bytes;
}

std::vector<SStream> CFatImage::Streams(Node node) {
    const SNodeEntry entry = EntryOf(node);
    return entry.isFolder ? std::vector<SStream>{} : std::vector<SStream>{{L"", entry.size}};
}

Runs CFatImage::RunsOf(const SStreamId& stream) {
    if (const auto known = runs_.find(stream.node); known != runs_.end())
        return known->second;
    Runs runs = ChainOf(stream.node);
    runs_.emplace(stream.node, runs);
    return runs;
}

Runs CFatImage::ChainOf(Node node) {
    Runs runs;
    int64_t length = 0;
    const uint32_t first = EntryOf(node).firstCluster;
    // Windows' driver calls an entry corrupt that begins outside the data, and lists no folder there.
    RefuseIf(first != kFree && !IsFixedRoot(node) && (first < kFirstCluster || first >= info_.clusters + kFirstCluster),
             kFileCorrupt);
    for (uint32_t cluster = first; cluster >= kFirstCluster && cluster < info_.clusters + kFirstCluster;
         cluster = Link(cluster)) {
        RefuseIf(++length > info_.clusters || Link(cluster) == kFree, kFileCorrupt);
        Append(runs, {cluster - kFirstCluster, 1});
    }
    return runs;
}

void CFatImage::Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) {
    int64_t skipped = offset % info_.clusterSize;
    for (const SRun& run : Slice(RunsOf(stream), offset / info_.clusterSize)) {
        const size_t size = std::min<size_t>(run.count * info_.clusterSize - skipped, bytes.size());
        std::ranges::copy(image_.Read(OffsetOf(run.lcn) + skipped, size), bytes.begin());
        bytes = bytes.subspan(size);
        skipped = 0;
    }
    RefuseIf(!bytes.empty(), kFileCorrupt);
}

void CFatImage::ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) {
    std::ranges::fill(bits, 0);
    const int64_t count = std::min(std::ssize(bits) * 8, info_.clusters - firstByte * 8);
    for (int64_t i = 0; i < count; ++i)
        bits[i / 8] |= (Link(firstByte * 8 + i + kFirstCluster) != kFree) << i % 8;
}

CDrive::SMoveRules CFatImage::RulesFor(const SStreamId& stream) {
    return IsFixedRoot(stream.node) ? kNeverMoves
                                    : SMoveRules{.firstMovableVcn = EntryOf(stream.node).isFolder ? 1 : 0};
}

void CFatImage::Relocate(const SStreamId& stream, const SRelocation& relocation) {
    runs_.clear();
    CopyClusters(relocation);
    SetChain(relocation.result);
    for (const SRun& run : relocation.sources) {
        for (int64_t lcn = run.lcn; lcn < run.End(); ++lcn)
            SetLink(lcn + kFirstCluster, kFree);
    }
    WriteTables();
    SetFirstCluster(stream.node, relocation.result.front().lcn + kFirstCluster);
}

void CFatImage::SetFirstCluster(Node node, uint32_t cluster) {
    if (cluster == EntryOf(node).firstCluster)
        return;
    const int64_t offset = ImageOffset(nodes_[node].folder, nodes_[node].entryOffset);
    Bytes entry = image_.Read(offset, kFatEntrySize);
    StoreNumber(entry, kFirstClusterLow, 2, cluster);
    if (width_ == 32)
        StoreNumber(entry, kFirstClusterHigh, 2, cluster >> 16);
    image_.Write(offset, entry);
}

int64_t CFatImage::ImageOffset(Node node, int64_t offset) {
    if (IsFixedRoot(node))
        return rootOffset_ + offset;
    const Runs rest = Slice(RunsOf({node}), offset / info_.clusterSize);
    RefuseIf(rest.empty(), kFileNotFound);  // Its folder no longer reaches so far.
    return OffsetOf(rest.front().lcn) + offset % info_.clusterSize;
}

void CFatImage::LoadTable(size_t firstByte, size_t endByte) {
    for (size_t block = firstByte / blockSize_; block < loaded_.size() && block * blockSize_ < endByte; ++block) {
        if (loaded_[block])
            continue;
        const int64_t offset = block * blockSize_;
        const Bytes bytes = image_.Read(tablesOffset_ + offset, std::min(blockSize_, tableSize_ - offset));
        std::ranges::copy(bytes, table_.begin() + offset);
        loaded_[block] = true;
    }
}

uint32_t CFatImage::Link(uint32_t cluster) {
    const SLinkField field(cluster, width_);
    LoadTable(field.offset, field.offset + field.bytes);
    return LoadNumber(table_, field.offset, field.bytes) >> field.shift & field.mask;
}

void CFatImage::SetLink(uint32_t cluster, uint32_t link) {
    const SLinkField field(cluster, width_);
    LoadTable(field.offset, field.offset + field.bytes);
    const uint64_t before = LoadNumber(table_, field.offset, field.bytes);
    const uint64_t after = (before & ~(field.mask << field.shift)) | (link & field.mask) << field.shift;
    if (after == before)
        return;
    StoreNumber(table_, field.offset, field.bytes, after);
    changedSectors_.insert(field.offset / info_.sectorSize);
    changedSectors_.insert((field.offset + field.bytes - 1) / info_.sectorSize);
}

void CFatImage::SetChain(const Runs& runs) {
    uint32_t next = kEndOfChain;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        for (int64_t lcn = run->End() - 1; lcn >= run->lcn; --lcn) {
            SetLink(lcn + kFirstCluster, next);
            next = lcn + kFirstCluster;
        }
    }
}

void CFatImage::WriteTables() {
    for (const int64_t sector : changedSectors_) {
        const int64_t offset = sector * info_.sectorSize;
        for (int64_t table = 0; table < tableCount_; ++table)
            image_.Write(tablesOffset_ + table * tableSize_ + offset,
                         std::span(table_).subspan(offset, info_.sectorSize));
    }
    changedSectors_.clear();
}

}  // namespace Rig
