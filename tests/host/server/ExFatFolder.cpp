#include "tests/host/server/ExFatFolder.h"

#include <algorithm>
#include <ctime>

#include "tests/rig/drives/LittleEndian.h"

namespace Rig {
namespace {

constexpr uint8_t kEndMark = 0x00;
constexpr uint8_t kBitmapType = 0x81, kLabelType = 0x83, kFileType = 0x85, kStreamType = 0xC0, kNameType = 0xC1;
constexpr size_t kNameCharacters = 15, kLongestName = 255, kLongestLabel = 11;
constexpr size_t kSecondaryCount = 1, kAttributes = 4;
constexpr size_t kCreated = 8, kWritten = 12, kAccessed = 16;
constexpr size_t kCreatedTicks = 20, kWrittenTicks = 21, kCreatedZone = 22, kWrittenZone = 23, kAccessedZone = 24;
constexpr size_t kNameLength = 3, kDataLength = 24;
constexpr size_t kBitmapFlags = 1, kRecordFirstCluster = 20, kRecordLength = 24;
constexpr uint32_t kAllAttributes = 0x37;
constexpr int64_t kTicksPerSecond = 10'000'000;

// A stamp holds the local time in two-second steps, with the date in its upper half; the hundredths add to it, and the
// zone, when it is marked valid, counts quarters of an hour east of UTC.
int64_t ToFileTime(uint32_t stamp, uint8_t hundredths, uint8_t zone) {
    constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    constexpr uint8_t kZoneValid = 0x80;
    const auto field = [stamp](int shift, int bits) { return static_cast<int>(stamp >> shift & ((1 << bits) - 1)); };
    std::tm time{};
    time.tm_sec = 2 * field(0, 5);
    time.tm_min = field(5, 6);
    time.tm_hour = field(11, 5);
    time.tm_mday = field(16, 5);
    time.tm_mon = field(21, 4) - 1;
    time.tm_year = 80 + field(25, 7);
    const int quarters = zone & kZoneValid ? static_cast<int8_t>(zone << 1) / 2 : 0;
    const int64_t seconds = timegm(&time) + kSecondsFrom1601To1970 - quarters * 15 * 60;
    return seconds * kTicksPerSecond + int64_t{hundredths % 200} * kTicksPerSecond / 100;
}

std::wstring LabelOf(std::span<const uint8_t> entry) {
    std::wstring label;
    for (size_t i = 0; i < std::min<size_t>(entry[1], kLongestLabel); ++i)
        label += static_cast<wchar_t>(LoadNumber(entry, 2 + 2 * i, 2));
    return label;
}

}  // namespace

uint16_t SetChecksum(std::span<const uint8_t> set) {
    uint16_t sum = 0;
    for (size_t i = 0; i < set.size(); ++i) {
        if (i != kSetChecksum && i != kSetChecksum + 1)
            sum = static_cast<uint16_t>((sum >> 1 | sum << 15) + set[i]);
    }
    return sum;
}

std::optional<SExFatSet> ParseExFatSet(std::span<const uint8_t> bytes, size_t offset) {
    if (offset + kExFatEntrySize > bytes.size() || bytes[offset] != kFileType)
        return std::nullopt;
    const size_t size = (1 + size_t{bytes[offset + kSecondaryCount]}) * kExFatEntrySize;
    if (size < 3 * kExFatEntrySize || offset + size > bytes.size())
        return std::nullopt;
    const std::span<const uint8_t> set = bytes.subspan(offset, size);
    const std::span<const uint8_t> stream = set.subspan(kExFatEntrySize, kExFatEntrySize);
    const size_t nameLength = stream[kNameLength];
    const size_t nameEntries = (nameLength + kNameCharacters - 1) / kNameCharacters;
    if (stream[0] != kStreamType || nameLength == 0 || nameLength > kLongestName ||
        2 + nameEntries > size / kExFatEntrySize || LoadNumber(set, kSetChecksum, 2) != SetChecksum(set))
        return std::nullopt;

    std::wstring name;
    for (size_t i = 0; i < nameLength; ++i) {
        const size_t entry = (2 + i / kNameCharacters) * kExFatEntrySize;
        if (set[entry] != kNameType)
            return std::nullopt;
        name += static_cast<wchar_t>(LoadNumber(set, entry + 2 + 2 * (i % kNameCharacters), 2));
    }
    const auto time = [set](size_t stamp, size_t hundredths, size_t zone) {
        return ToFileTime(static_cast<uint32_t>(LoadNumber(set, stamp, 4)), hundredths ? set[hundredths] : 0,
                          set[zone]);
    };
    return SExFatSet{
        .entry = {.name = name,
                  .attributes = static_cast<uint32_t>(LoadNumber(set, kAttributes, 2) & kAllAttributes),
                  .size = static_cast<int64_t>(std::min<uint64_t>(LoadNumber(stream, kDataLength, 8), INT64_MAX)),
                  .created = time(kCreated, kCreatedTicks, kCreatedZone),
                  .accessed = time(kAccessed, 0, kAccessedZone),
                  .written = time(kWritten, kWrittenTicks, kWrittenZone)},
        .offset = offset,
        .size = size,
        .firstCluster = static_cast<uint32_t>(LoadNumber(set, kStreamFirstCluster, 4)),
        .noFatChain = (set[kStreamFlags] & kNoFatChain) != 0};
}

SExFatFolder ParseExFatFolder(std::span<const uint8_t> bytes, int table) {
    SExFatFolder folder;
    for (size_t offset = 0; offset + kExFatEntrySize <= bytes.size() && bytes[offset] != kEndMark;) {
        const std::span<const uint8_t> entry = bytes.subspan(offset, kExFatEntrySize);
        if (entry[0] == kLabelType)
            folder.label = LabelOf(entry);
        if (entry[0] == kBitmapType && (entry[kBitmapFlags] & 1) == table && !folder.bitmapCluster) {
            folder.bitmapCluster = static_cast<uint32_t>(LoadNumber(entry, kRecordFirstCluster, 4));
            folder.bitmapSize = LoadNumber(entry, kRecordLength, 8);
        }
        if (const std::optional<SExFatSet> set = ParseExFatSet(bytes, offset)) {
            folder.sets.push_back(*set);
            offset += set->size;
        } else {
            offset += kExFatEntrySize;
        }
    }
    return folder;
}

}  // namespace Rig
