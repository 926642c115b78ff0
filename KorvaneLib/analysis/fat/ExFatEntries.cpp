#include "KorvaneLib/analysis/fat/ExFatEntries.h"

#include <algorithm>

#include "KorvaneLib/analysis/ntfs/format/ByteView.h"

namespace Fat {
namespace {

constexpr size_t kEntrySize = 32;
constexpr uint8_t kEndMark = 0x00, kInUse = 0x80;
// A primary entry that a file system may pass over, as a volume's GUID, with the secondary entries that it counts.
constexpr uint8_t kKindBits = 0xE0, kBenignPrimary = 0xA0;
constexpr uint8_t kFileEntry = 0x85, kStreamEntry = 0xC0, kNameEntry = 0xC1;
constexpr size_t kCharactersPerNameEntry = 15;
constexpr size_t kLeastSecondaries = 2, kMostSecondaries = 18;

namespace Field {
constexpr size_t kSecondaries = 1, kChecksum = 2, kAttributes = 4;
constexpr size_t kStreamFlags = 1, kNameLength = 3, kValidLength = 8, kFirstCluster = 20, kDataLength = 24;
constexpr size_t kName = 2;
constexpr size_t kBitmapFlags = 1;
}  // namespace Field

constexpr uint8_t kSecondBitmap = 0x01;

// The set that begins at the offset, or nothing when its entries are not those of a file with a name.
std::optional<SEntrySet> ParseSet(std::span<const uint8_t> bytes, size_t offset, size_t& entries) {
    const Ntfs::CByteView folder{bytes};
    const size_t secondaries = folder.U8(offset + Field::kSecondaries);
    entries = 1 + secondaries;
    if (secondaries < kLeastSecondaries || secondaries > kMostSecondaries ||
        offset + entries * kEntrySize > folder.Size())
        return std::nullopt;
    const Ntfs::CByteView set = folder.Slice(offset, entries * kEntrySize);
    const Ntfs::CByteView stream = set.Slice(kEntrySize, kEntrySize);
    const size_t nameLength = stream.U8(Field::kNameLength);
    const size_t nameEntries = (nameLength + kCharactersPerNameEntry - 1) / kCharactersPerNameEntry;
    if (stream.U8(0) != kStreamEntry || nameLength == 0 || nameEntries > secondaries - 1)
        return std::nullopt;
    SEntrySet parsed{.attributes = set.U16(Field::kAttributes),
                     .streamFlags = stream.U8(Field::kStreamFlags),
                     .firstCluster = stream.U32(Field::kFirstCluster),
                     .validLength = stream.U64(Field::kValidLength),
                     .dataLength = stream.U64(Field::kDataLength)};
    for (size_t piece = 0; piece < nameEntries; ++piece) {
        const Ntfs::CByteView entry = set.Slice((2 + piece) * kEntrySize, kEntrySize);
        if (entry.U8(0) != kNameEntry)
            return std::nullopt;
        const size_t characters = std::min(kCharactersPerNameEntry, nameLength - piece * kCharactersPerNameEntry);
        parsed.name += entry.Text(Field::kName, characters);
    }
    parsed.checksumHolds = EntrySetChecksum(bytes.subspan(offset, set.Size())) == set.U16(Field::kChecksum);
    return parsed;
}

// Calls visit(entry, offset, type) for each entry up to the end mark; it answers how many entries to step, 0 to end.
template <typename Visit>
void ForEachEntry(std::span<const uint8_t> folder, Visit visit) {
    for (size_t offset = 0; offset + kEntrySize <= folder.size();) {
        const uint8_t type = folder[offset];
        if (type == kEndMark)
            return;
        const size_t step = visit(Ntfs::CByteView{folder.subspan(offset, kEntrySize)}, offset, type);
        if (step == 0)
            return;
        offset += step * kEntrySize;
    }
}

}  // namespace

uint16_t EntrySetChecksum(std::span<const uint8_t> set) {
    uint16_t sum = 0;
    for (size_t i = 0; i < set.size(); ++i) {
        if (i == Field::kChecksum || i == Field::kChecksum + 1)
            continue;
        sum = static_cast<uint16_t>((sum >> 1 | sum << 15) + set[i]);
    }
    return sum;
}

std::vector<SEntrySet> ParseEntrySets(std::span<const uint8_t> folder) {
    std::vector<SEntrySet> sets;
    ForEachEntry(folder, [&](Ntfs::CByteView, size_t offset, uint8_t type) -> size_t {
        if (type != kFileEntry)
            return 1;
        size_t entries = 1;
        std::optional<SEntrySet> set = ParseSet(folder, offset, entries);
        if (!set)
            return 1;
        sets.push_back(std::move(*set));
        return entries;
    });
    return sets;
}

std::optional<SSystemEntry> FindSystemEntry(std::span<const uint8_t> root, ESystemEntry kind,
                                            std::optional<bool> ofSecondTable) {
    std::optional<SSystemEntry> found;
    ForEachEntry(root, [&](Ntfs::CByteView entry, size_t, uint8_t type) -> size_t {
        if (type != static_cast<uint8_t>(kind))
            return 1;
        const bool isSecondBitmap = (entry.U8(Field::kBitmapFlags) & kSecondBitmap) != 0;
        if (kind == ESystemEntry::AllocationBitmap && ofSecondTable && isSecondBitmap != *ofSecondTable)
            return 1;
        found = SSystemEntry{entry.U32(Field::kFirstCluster), entry.U64(Field::kDataLength)};
        return 0;
    });
    return found;
}

std::vector<uint32_t> FirstClustersOfEntrySets(std::span<const uint8_t> folder) {
    std::vector<uint32_t> clusters;
    ForEachEntry(folder, [&](Ntfs::CByteView entry, size_t, uint8_t type) -> size_t {
        if (type == kStreamEntry)
            clusters.push_back(entry.U32(Field::kFirstCluster));
        return 1;
    });
    return clusters;
}

EOwnEntry BeginsWithEntrySet(std::span<const uint8_t> firstCluster) {
    EOwnEntry begins = EOwnEntry::Unknown;
    ForEachEntry(firstCluster, [&](Ntfs::CByteView entry, size_t offset, uint8_t type) -> size_t {
        if (!(type & kInUse))
            return 1;
        if ((type & kKindBits) == kBenignPrimary)
            return 1 + size_t{entry.U8(Field::kSecondaries)};
        size_t entries = 1;
        const std::optional<SEntrySet> set =
            type == kFileEntry ? ParseSet(firstCluster, offset, entries) : std::nullopt;
        // A whole set whose checksum fails is one damaged file among entries all the same, which the file system
        // passes over; the sets after it tell.
        if (set && !set->checksumHolds)
            return entries;
        begins = set ? EOwnEntry::Yes : EOwnEntry::No;
        return 0;
    });
    return begins;
}

}  // namespace Fat
