#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "KorvaneLib/analysis/ntfs/format/ByteView.h"

namespace Ntfs {

using RecordNumber = uint64_t;

// A file reference holds a sequence number above the record's number.
inline RecordNumber RecordOfReference(uint64_t reference) {
    return reference & 0xFFFF'FFFF'FFFF;
}

enum class EAttribute : uint32_t {
    AttributeList = 0x20,
    FileName = 0x30,
    Data = 0x80,
    IndexRoot = 0x90,
    IndexAllocation = 0xA0,
    End = 0xFFFFFFFF,
};

// An attribute, or the piece of one that fits into a record. It points into that record's bytes.
struct SAttribute {
    EAttribute type = EAttribute::End;
    std::wstring name;
    bool isResident = true;
    CByteView content;  // the value when it is resident, else the run list
    uint64_t firstVcn = 0;

    // In bytes and of the whole attribute. Only its first piece has them.
    int64_t size = 0;
    int64_t allocatedSize = 0;
    int64_t initializedSize = 0;
};

// The first attribute with that type and no name, or null.
const SAttribute* FindAttribute(std::span<const SAttribute> attributes, EAttribute type);

// One record of the MFT, as it was read from the disk.
class CFileRecord {
public:
    explicit CFileRecord(std::span<uint8_t> bytes) : bytes_(bytes) {}

    bool IsInUse() const;
    bool IsDirectory() const;
    bool IsBase() const;
    bool IsExtensionOf(RecordNumber base) const;

    // Appends the attributes. This undoes the update sequence in place, so it can be done once. Throws CDamageException
    // when the record is torn or malformed, and then appends nothing.
    void ReadAttributes(std::vector<SAttribute>& attributes);

    // Puts back the update sequence after ReadAttributes succeeded, so that the record can be read once more.
    void RedoUpdateSequence();

private:
    CByteView View() const { return CByteView{bytes_}; }
    void ApplyUpdateSequence();
    CByteView SequenceArray() const;

    std::span<uint8_t> bytes_;
};

}  // namespace Ntfs
