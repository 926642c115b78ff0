#include "tests/rig/drives/SyntheticMft.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "tests/rig/drives/LittleEndian.h"
#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

constexpr int64_t kBootBytes = 4096;
constexpr int64_t kRootRecord = 5;
constexpr int64_t kLastReservedRecord = 23;
constexpr uint64_t kFirstSequence = uint64_t{1} << 48;
constexpr std::wstring_view kFolderIndex = L"$I30";
constexpr size_t kEmptyIndexRootSize = 0x30;

enum EAttributeType { kFileName = 0x30, kData = 0x80, kIndexRoot = 0x90, kIndexAllocation = 0xA0 };

int64_t RecordOf(Node node) {
    return node == 0 ? kRootRecord : kLastReservedRecord + node;
}

constexpr size_t Aligned(size_t size) {
    return (size + 7) / 8 * 8;
}

void StoreText(std::span<uint8_t> bytes, size_t offset, std::wstring_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        StoreNumber(bytes, offset + 2 * i, 2, text[i]);
}

Bytes EncodeRuns(const Runs& runs) {
    const auto widthOf = [](int64_t value) -> size_t {
        return std::bit_width(static_cast<uint64_t>(value < 0 ? ~value : value)) / 8 + 1;
    };
    Bytes encoded(1);
    int64_t previous = 0;
    for (const SRun& run : runs) {
        const size_t header = encoded.size() - 1;
        const size_t countWidth = widthOf(run.count);
        const size_t offsetWidth = run.lcn == kHole ? 0 : widthOf(run.lcn - previous);
        encoded.resize(encoded.size() + countWidth + offsetWidth + 1);
        encoded[header] = static_cast<uint8_t>(offsetWidth << 4 | countWidth);
        StoreNumber(encoded, header + 1, countWidth, run.count);
        StoreNumber(encoded, header + 1 + countWidth, offsetWidth, run.lcn - previous);
        previous = run.lcn == kHole ? previous : run.lcn;
    }
    return encoded;
}

// Appends attributes to a record, leaving out those that do not fit.
class CRecordWriter {
public:
    explicit CRecordWriter(std::span<uint8_t> record) : record_(record) {}

    void AddName(const std::wstring& name, Node parent) {
        const std::span value = AddResident(kFileName, L"", 0x42 + 2 * name.size());
        StoreNumber(value, 0x00, 8, kFirstSequence | RecordOf(parent));
        StoreNumber(value, 0x40, 1, name.size());
        StoreText(value, 0x42, name);
    }

    std::span<uint8_t> AddResident(EAttributeType type, std::wstring_view name, int64_t size) {
        const size_t valueOffset = Aligned(kResidentHeader + 2 * name.size());
        const std::span attribute = Add(type, name, kResidentHeader, valueOffset + size);
        if (attribute.empty())
            return {};
        StoreNumber(attribute, 0x10, 4, size);
        StoreNumber(attribute, 0x14, 2, valueOffset);
        return attribute.subspan(valueOffset);
    }

    void AddRuns(EAttributeType type, std::wstring_view name, const Runs& runs, int64_t size, int64_t clusterSize) {
        const Bytes encoded = EncodeRuns(runs);
        const size_t runsOffset = Aligned(kNonResidentHeader + 2 * name.size());
        const std::span attribute = Add(type, name, kNonResidentHeader, runsOffset + encoded.size());
        if (attribute.empty())
            return;
        StoreNumber(attribute, 0x08, 1, 1);
        StoreNumber(attribute, 0x18, 8, Length(runs) - 1);
        StoreNumber(attribute, 0x20, 2, runsOffset);
        StoreNumber(attribute, 0x28, 8, Length(runs) * clusterSize);
        StoreNumber(attribute, 0x30, 8, size);
        StoreNumber(attribute, 0x38, 8, size);
        std::ranges::copy(encoded, attribute.begin() + runsOffset);
    }

    bool HasRoomForIndex(const Runs& runs) const {
        const size_t headers = kResidentHeader + kNonResidentHeader + 4 * kFolderIndex.size();
        return HasRoom(headers + kEmptyIndexRootSize + EncodeRuns(runs).size());
    }

    void Finish(int64_t number, bool isFolder) {
        StoreNumber(record_, end_, 4, 0xFFFFFFFF);
        std::ranges::copy(std::string_view("FILE"), record_.begin());
        StoreNumber(record_, 0x04, 2, kUpdateSequence);
        StoreNumber(record_, 0x06, 2, 1 + record_.size() / kStride);
        StoreNumber(record_, 0x10, 2, 1);
        StoreNumber(record_, 0x12, 2, 1);
        StoreNumber(record_, 0x14, 2, kFirstAttribute);
        StoreNumber(record_, 0x16, 2, isFolder ? 3 : 1);
        StoreNumber(record_, 0x18, 4, end_ + kEndMark);
        StoreNumber(record_, 0x1C, 4, record_.size());
        StoreNumber(record_, 0x2C, 4, number);
        Protect();
    }

private:
    static constexpr size_t kUpdateSequence = 0x30, kFirstAttribute = 0x38, kEndMark = 8, kStride = 512;
    static constexpr size_t kResidentHeader = 0x18, kNonResidentHeader = 0x40;

    bool HasRoom(int64_t size) const { return size <= static_cast<int64_t>(record_.size() - end_ - kEndMark); }

    std::span<uint8_t> Add(EAttributeType type, std::wstring_view name, size_t nameOffset, int64_t size) {
        if (!HasRoom(size))
            return {};
        const std::span attribute = record_.subspan(end_, Aligned(size));
        StoreNumber(attribute, 0x00, 4, type);
        StoreNumber(attribute, 0x04, 4, attribute.size());
        StoreNumber(attribute, 0x09, 1, name.size());
        StoreNumber(attribute, 0x0A, 2, nameOffset);
        StoreText(attribute, nameOffset, name);
        end_ += attribute.size();
        return attribute;
    }

    void Protect() {
        constexpr uint16_t kSequenceNumber = 1;
        StoreNumber(record_, kUpdateSequence, 2, kSequenceNumber);
        for (size_t i = 1; i * kStride <= record_.size(); ++i) {
            StoreNumber(record_, kUpdateSequence + 2 * i, 2, LoadNumber(record_, i * kStride - 2, 2));
            StoreNumber(record_, i * kStride - 2, 2, kSequenceNumber);
        }
    }

    std::span<uint8_t> record_;
    size_t end_ = kFirstAttribute;
};

void AddContents(CRecordWriter& writer, const SMemoryFile& file, int64_t clusterSize) {
    if (!file.entry.IsFolder()) {
        if (file.runs.empty())
            writer.AddResident(kData, L"", file.entry.size);
        else
            writer.AddRuns(kData, L"", file.runs, file.entry.size, clusterSize);
    } else if (writer.HasRoomForIndex(file.runs)) {
        writer.AddResident(kIndexRoot, kFolderIndex, kEmptyIndexRootSize);
        if (!file.runs.empty())
            writer.AddRuns(kIndexAllocation, kFolderIndex, file.runs, Length(file.runs) * clusterSize, clusterSize);
    }
}

}  // namespace

int64_t CSyntheticMft::FirstCluster(uint32_t clusterSize) {
    return DivideRoundingUp(kBootBytes, clusterSize);
}

SRun CSyntheticMft::Place() const {
    const int64_t records = kLastReservedRecord + files_.size();
    return {info_.mftLcn, DivideRoundingUp(records * kRecordSize, info_.clusterSize)};
}

void CSyntheticMft::Draw(int64_t offset, std::span<uint8_t> bytes) const {
    const int64_t end = offset + bytes.size();
    const int64_t mftOffset = info_.mftLcn * info_.clusterSize;
    for (int64_t start = offset / kRecordSize * kRecordSize; start < end; start += kRecordSize) {
        std::array<uint8_t, kRecordSize> block{};
        if (start == 0)
            DrawBootSector(block);
        else if (start >= mftOffset)
            DrawRecord((start - mftOffset) / kRecordSize, block);
        const int64_t from = std::max(start, offset);
        const int64_t to = std::min(start + kRecordSize, end);
        std::copy_n(block.begin() + (from - start), to - from, bytes.begin() + (from - offset));
    }
}

void CSyntheticMft::DrawBootSector(std::span<uint8_t> sector) const {
    // Sizes that do not fit their byte are stored as the negative of their logarithm.
    const auto power = [](uint32_t value) { return -std::countr_zero(value); };
    const uint32_t sectorsPerCluster = info_.clusterSize / info_.sectorSize;
    std::ranges::copy(std::string_view("NTFS    "), sector.begin() + 3);
    StoreNumber(sector, 0x0B, 2, info_.sectorSize);
    StoreNumber(sector, 0x0D, 1, sectorsPerCluster <= 0x80 ? sectorsPerCluster : power(sectorsPerCluster));
    StoreNumber(sector, 0x28, 8, std::max(info_.clusters, Place().End()) * sectorsPerCluster);
    StoreNumber(sector, 0x30, 8, info_.mftLcn);
    StoreNumber(sector, 0x40, 1, power(kRecordSize));
    StoreNumber(sector, 0x1FE, 2, 0xAA55);
}

void CSyntheticMft::DrawRecord(int64_t number, std::span<uint8_t> record) const {
    CRecordWriter writer(record);
    if (number == 0) {
        writer.AddRuns(kData, L"", {Place()}, Place().count * info_.clusterSize, info_.clusterSize);
        writer.Finish(number, false);
        return;
    }
    const Node node = number > kLastReservedRecord ? number - kLastReservedRecord : 0;
    if (RecordOf(node) != number || node >= files_.size() || files_[node].deleted)
        return;
    const SMemoryFile& file = files_[node];
    writer.AddName(node == 0 ? L"." : file.entry.name, file.parent);
    AddContents(writer, file, info_.clusterSize);
    writer.Finish(number, file.entry.IsFolder());
}

}  // namespace Rig
