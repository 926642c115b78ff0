#include "KorvaneLib/analysis/ntfs/format/FileRecord.h"

#include <algorithm>
#include <cstring>

#include "WinKit/ScopeExit.h"

namespace Ntfs {
namespace {

namespace Header {
constexpr size_t kSignature = 0x00, kSequenceOffset = 0x04, kSequenceCount = 0x06, kFirstAttribute = 0x14,
                 kFlags = 0x16, kBaseReference = 0x20;
}
namespace Attribute {
constexpr size_t kType = 0x00, kLength = 0x04, kNonResident = 0x08, kNameLength = 0x09, kNameOffset = 0x0A;
}
namespace Resident {
constexpr size_t kValueLength = 0x10, kValueOffset = 0x14;
}
namespace NonResident {
constexpr size_t kFirstVcn = 0x10, kRunsOffset = 0x20, kAllocatedSize = 0x28, kDataSize = 0x30, kInitializedSize = 0x38;
}

constexpr uint32_t kFileSignature = 0x454C4946;  // "FILE"
constexpr uint16_t kInUseFlag = 0x01, kDirectoryFlag = 0x02;
constexpr size_t kSequenceStride = 512;  // whatever the sector size
constexpr size_t kWord = sizeof(uint16_t);
constexpr uint64_t kMaxAttributeSize = uint64_t{1} << 56;

int64_t ReadSize(CByteView bytes, size_t offset) {
    const uint64_t size = bytes.U64(offset);
    Require(size < kMaxAttributeSize, "an attribute has an impossible size");
    return static_cast<int64_t>(size);
}

void ReadResident(CByteView bytes, SAttribute& attribute) {
    attribute.content = bytes.Slice(bytes.U16(Resident::kValueOffset), bytes.U32(Resident::kValueLength));
    attribute.size = attribute.allocatedSize = attribute.initializedSize =
        static_cast<int64_t>(attribute.content.Size());
}

void ReadNonResident(CByteView bytes, SAttribute& attribute) {
    Require(attribute.type != EAttribute::FileName, "a file name is not resident");
    attribute.content = bytes.From(bytes.U16(NonResident::kRunsOffset));
    attribute.firstVcn = bytes.U64(NonResident::kFirstVcn);
    if (attribute.firstVcn == 0) {
        attribute.size = ReadSize(bytes, NonResident::kDataSize);
        attribute.allocatedSize = ReadSize(bytes, NonResident::kAllocatedSize);
        attribute.initializedSize = ReadSize(bytes, NonResident::kInitializedSize);
    }
}

// An attribute too short for its own header throws, so a walk over attributes always advances.
void ReadAttribute(CByteView bytes, SAttribute& attribute) {
    attribute.type = EAttribute{bytes.U32(Attribute::kType)};
    if (const size_t nameLength = bytes.U8(Attribute::kNameLength))
        attribute.name = bytes.Text(bytes.U16(Attribute::kNameOffset), nameLength);
    attribute.isResident = bytes.U8(Attribute::kNonResident) == 0;
    if (attribute.isResident)
        ReadResident(bytes, attribute);
    else
        ReadNonResident(bytes, attribute);
}

}  // namespace

const SAttribute* FindAttribute(std::span<const SAttribute> attributes, EAttribute type) {
    const auto found = std::ranges::find_if(
        attributes, [&](const SAttribute& attribute) { return attribute.type == type && attribute.name.empty(); });
    return found == attributes.end() ? nullptr : &*found;
}

bool CFileRecord::IsInUse() const {
    return View().U32(Header::kSignature) == kFileSignature && (View().U16(Header::kFlags) & kInUseFlag) != 0;
}

bool CFileRecord::IsDirectory() const {
    return (View().U16(Header::kFlags) & kDirectoryFlag) != 0;
}

bool CFileRecord::IsBase() const {
    return View().U64(Header::kBaseReference) == 0;
}

bool CFileRecord::IsExtensionOf(RecordNumber base) const {
    return !IsBase() && RecordOfReference(View().U64(Header::kBaseReference)) == base;
}

void CFileRecord::ReadAttributes(std::vector<SAttribute>& attributes) {
    ApplyUpdateSequence();
    ScopeExit takeBack([&attributes, count = attributes.size()] { attributes.resize(count); });
    CByteView rest = View().From(View().U16(Header::kFirstAttribute));
    while (EAttribute{rest.U32(Attribute::kType)} != EAttribute::End) {
        const size_t length = rest.U32(Attribute::kLength);
        ReadAttribute(rest.Slice(0, length), attributes.emplace_back());
        rest = rest.From(length);
    }
    takeBack.Dismiss();
}

// On the disk every stride ends in the same sequence number, unless the record was only half written. The words that
// belong there follow that number in an array.
void CFileRecord::ApplyUpdateSequence() {
    const CByteView array = SequenceArray();
    const uint16_t sequenceNumber = array.U16(0);
    for (size_t i = 1; i < array.Size() / kWord; ++i) {
        const size_t position = i * kSequenceStride - kWord;
        Require(View().U16(position) == sequenceNumber, "the record is torn");
        const uint16_t original = array.U16(i * kWord);
        std::memcpy(&bytes_[position], &original, kWord);
    }
}

void CFileRecord::RedoUpdateSequence() {
    const CByteView array = SequenceArray();
    const uint16_t sequenceNumber = array.U16(0);
    for (size_t i = 1; i < array.Size() / kWord && i * kSequenceStride <= bytes_.size(); ++i)
        std::memcpy(&bytes_[i * kSequenceStride - kWord], &sequenceNumber, kWord);
}

CByteView CFileRecord::SequenceArray() const {
    return View().Slice(View().U16(Header::kSequenceOffset), View().U16(Header::kSequenceCount) * kWord);
}

}  // namespace Ntfs
