#include "tests/host/server/NtfsImage.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

// The file attributes that Windows shows; the upper ones are NTFS's own.
constexpr uint32_t kPublicAttributes = 0xFFFF;
constexpr uint32_t kFolderIndexNameLength = 4;

bool IsFolder(const ntfs_inode& inode) {
    return inode.mrec->flags & MFT_RECORD_IS_DIRECTORY;
}

// The attribute that a handle stands for: none when it takes no clusters.
class COpenStream {
public:
    COpenStream(ntfs_volume& volume, const SStreamId& stream) : inode_(OpenInode(volume, stream.node)) {
        if (IsFolder(*inode_) && stream.name.empty())
            attribute_.reset(ntfs_attr_open(inode_.get(), AT_INDEX_ALLOCATION, NTFS_INDEX_I30, kFolderIndexNameLength));
        else if (!stream.name.empty() || ntfs_attr_exist(inode_.get(), AT_DATA, AT_UNNAMED, 0))
            attribute_ = OpenData(*inode_, stream.name);
        if (attribute_ && !NAttrNonResident(attribute_.get()))
            attribute_.reset();
    }

    bool MovesInUnits() const {
        return attribute_ && attribute_->data_flags & (ATTR_COMPRESSION_MASK | ATTR_IS_SPARSE);
    }

    Runs ReadRuns() const {
        Runs runs;
        if (!attribute_ || attribute_->allocated_size == 0)
            return runs;
        RefuseIf(ntfs_attr_map_whole_runlist(attribute_.get()) != 0, kFileCorrupt);
        for (const runlist_element* run = attribute_->rl; run->length; ++run) {
            RefuseIf(run->lcn < LCN_HOLE || run->lcn + run->length > VolumeEnd(*run), kFileCorrupt);
            Append(runs, {run->lcn, run->length});
        }
        return runs;
    }

    bool WriteRuns(const Runs& runs) const {
        // The library grows its run lists in place up to a multiple of this.
        constexpr int64_t kGranule = 0x1000;
        const int64_t size = DivideRoundingUp((runs.size() + 1) * sizeof(runlist_element), kGranule) * kGranule;
        auto* element = attribute_->rl = static_cast<runlist_element*>(std::realloc(attribute_->rl, size));
        VCN vcn = 0;
        for (const SRun& run : runs) {
            *element++ = {vcn, run.lcn, run.count};
            vcn += run.count;
        }
        *element = {vcn, LCN_ENOENT, 0};
        return ntfs_attr_update_mapping_pairs(attribute_.get(), 0) == 0 && ntfs_inode_sync(inode_.get()) == 0 &&
               ntfs_inode_sync(inode_->vol->mft_ni) == 0;
    }

private:
    // A hole may be longer than the volume.
    int64_t VolumeEnd(const runlist_element& run) const {
        return run.lcn == LCN_HOLE ? INT64_MAX : inode_->vol->nr_clusters;
    }

    NtfsPtr<ntfs_inode> inode_;
    NtfsPtr<ntfs_attr> attribute_;
};

int CollectEntry(void* entries, const ntfschar* name, int length, int kind, s64, MFT_REF reference, unsigned) {
    std::wstring text(name, name + length);
    if (kind != FILE_NAME_DOS && text != L"." && text != L"..")
        static_cast<std::vector<SEntry>*>(entries)->push_back({.node = MREF(reference), .name = std::move(text)});
    return 0;
}

// The clusters of some runs that none of the held ones covers.
Runs Outside(const Runs& runs, const Runs& held) {
    Runs outside = runs;
    for (const SRun& taken : WithoutHoles(held)) {
        Runs rest;
        for (const SRun& run : outside) {
            const int64_t before = std::clamp(taken.lcn, run.lcn, run.End());
            const int64_t after = std::clamp(taken.End(), run.lcn, run.End());
            Append(rest, {run.lcn, before - run.lcn});
            Append(rest, {after, run.End() - after});
        }
        outside = std::move(rest);
    }
    return outside;
}

std::wstring ReadLabel(ntfs_volume& volume) {
    ntfschar* name = nullptr;
    const int length = volume.vol_name ? ntfs_mbstoucs(volume.vol_name, &name) : 0;
    const std::wstring label(name, name + std::max(length, 0));
    std::free(name);
    return label;
}

}  // namespace

// The forensic mode leaves the journal alone, and accepts a volume that Windows did not shut down.
CNtfsImage::CNtfsImage(const std::string& path)
    : CImageDrive(path),
      volume_(Own(ntfs_mount(path.c_str(), NTFS_MNT_FORENSIC | (image_.IsWritable() ? 0 : NTFS_MNT_RDONLY)))) {
    // The library's lock would keep the judges out. Closing any descriptor of a file releases a process's locks on it.
    CImageFile{path};
    const runlist_element& firstRun = *volume_->mft_na->rl;
    const int64_t zoneStart = firstRun.lcn + firstRun.length;
    info_ = {.fileSystem = L"NTFS",
             .label = ReadLabel(*volume_),
             .sectorSize = volume_->sector_size,
             .clusterSize = volume_->cluster_size,
             .clusters = volume_->nr_clusters,
             .partitionBytes = image_.Size(),
             .recordSize = volume_->mft_record_size,
             .mftLcn = volume_->mft_lcn,
             .mftZone = {zoneStart, std::max<int64_t>(volume_->mft_zone_end - zoneStart, 0)}};
    ntfs_volume_get_free_space(volume_.get());
    Describe(root_);
}

SDriveInfo CNtfsImage::Info() {
    Bytes bitmap(DivideRoundingUp(info_.clusters, 8));
    ReadBitmap(0, bitmap);
    info_.freeClusters = 0;
    for (const uint8_t byte : bitmap)
        info_.freeClusters += 8 - std::popcount(byte);
    return info_;
}

// Windows opens NTFS's own files by name, but does not list them.
std::vector<SEntry> CNtfsImage::List(Node folder) {
    std::vector<SEntry> entries = CImageDrive::List(folder);
    std::erase_if(entries, [](const SEntry& entry) { return entry.node < FILE_first_user; });
    return entries;
}

std::vector<SEntry> CNtfsImage::ReadFolder(Node folder) {
    std::vector<SEntry> entries;
    s64 position = 0;
    RefuseIf(ntfs_readdir(OpenInode(*volume_, folder).get(), &position, &entries, CollectEntry) != 0, kFileCorrupt);
    for (SEntry& entry : entries)
        Describe(entry);
    return entries;
}

void CNtfsImage::Describe(SEntry& entry) {
    try {
        const auto inode = OpenInode(*volume_, entry.node);
        entry.attributes = (inode->flags & kPublicAttributes) | (IsFolder(*inode) ? kFolderAttribute : 0);
        entry.size = IsFolder(*inode) ? 0 : inode->data_size;
        entry.created = inode->creation_time;
        entry.accessed = inode->last_access_time;
        entry.written = inode->last_data_change_time;
    } catch (const SRefusal&) {
        // A damaged file is still listed, and fails when it is used.
    }
}

std::vector<SStream> CNtfsImage::Streams(Node node) {
    const auto inode = OpenInode(*volume_, node);
    const auto search = Own(ntfs_attr_get_search_ctx(inode.get(), nullptr));
    std::vector<SStream> streams;
    while (ntfs_attrs_walk(search.get()) == 0) {
        const ATTR_RECORD& record = *search->attr;
        if (record.type != AT_DATA || (record.non_resident && record.lowest_vcn != 0))
            continue;
        const auto* name = reinterpret_cast<const ntfschar*>(reinterpret_cast<const u8*>(&record) + record.name_offset);
        streams.push_back({{name, name + record.name_length}, ntfs_get_attribute_value_length(&record)});
    }
    return streams;
}

Runs CNtfsImage::RunsOf(const SStreamId& stream) {
    return COpenStream(*volume_, stream).ReadRuns();
}

void CNtfsImage::Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) {
    const auto inode = OpenInode(*volume_, stream.node);
    const auto data = OpenData(*inode, stream.name);
    RefuseIf(ntfs_attr_pread(data.get(), offset, bytes.size(), bytes.data()) != std::ssize(bytes), kIoError);
}

void CNtfsImage::ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) {
    RefuseIf(ntfs_attr_pread(volume_->lcnbmp_na, firstByte, bits.size(), bits.data()) != std::ssize(bits), kIoError);
}

CDrive::SMoveRules CNtfsImage::RulesFor(const SStreamId& stream) {
    switch (stream.node) {
    case FILE_MFT:
        return {.firstMovableVcn = DivideRoundingUp(FILE_first_user * info_.recordSize, info_.clusterSize)};
    case FILE_MFTMirr:
    case FILE_LogFile:
    case FILE_Volume:
    case FILE_Bitmap:
    case FILE_Boot:
    case FILE_BadClus:
        return kNeverMoves;
    default:
        return {.unit = COpenStream(*volume_, stream).MovesInUnits() ? kCompressionUnit : 1};
    }
}

void CNtfsImage::Relocate(const SStreamId& id, const SRelocation& relocation) {
    auto stream = std::make_optional<COpenStream>(*volume_, id);
    const Runs before = stream->ReadRuns();
    CopyClusters(relocation);
    Mark({relocation.target}, true);
    if (stream->WriteRuns(relocation.result)) {
        Mark(relocation.sources, false);
        return;
    }
    // A longer run list may need a further record, for which a full volume has no room.
    if (stream->WriteRuns(before)) {
        Mark({relocation.target}, false);
        throw SRefusal{kDiskFull};
    }
    // A record that cannot be written at all holds what it held on the image, which it is read again for once the
    // stream is closed.
    stream.reset();
    GiveBackUnheld(id, relocation);
    throw SRefusal{kFileCorrupt};
}

// The target was free before the move, so what its file does not hold of it belongs to no file. The sources stay as
// they are: on a damaged volume another file may hold them too.
void CNtfsImage::GiveBackUnheld(const SStreamId& id, const SRelocation& relocation) {
    Mark(Outside({relocation.target}, COpenStream(*volume_, id).ReadRuns()), false);
}

void CNtfsImage::Mark(const Runs& runs, bool used) {
    const auto mark = used ? ntfs_bitmap_set_run : ntfs_bitmap_clear_run;
    for (const SRun& run : runs)
        RefuseIf(mark(volume_->lcnbmp_na, run.lcn, run.count) != 0, kIoError);
}

}  // namespace Rig
