#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "KorvaneLib/analysis/ntfs/format/FileRecord.h"

using Bytes = std::vector<uint8_t>;

template <typename T>
void Store(Bytes& bytes, size_t offset, T value) {
    std::memcpy(&bytes.at(offset), &value, sizeof value);
}

// Writes a file record as it lies on the disk.
class CRecordBuilder {
public:
    static constexpr size_t kFirstAttribute = 0x38;
    static constexpr uint64_t kSequence = uint64_t{7} << 48;

    CRecordBuilder& Folder() { return Set<uint16_t>(0x16, 3); }
    CRecordBuilder& Deleted() { return Set<uint16_t>(0x16, 0); }
    CRecordBuilder& ExtensionOf(uint64_t base) { return Set(0x20, kSequence | base); }

    CRecordBuilder& Name(std::wstring_view name, uint64_t parent = 5, uint8_t nameSpace = 1) {
        Bytes value(0x42 + 2 * name.size());
        Store(value, 0x00, kSequence | parent);
        value[0x40] = static_cast<uint8_t>(name.size());
        value[0x41] = nameSpace;
        std::memcpy(&value[0x42], name.data(), 2 * name.size());
        return Resident(Ntfs::EAttribute::FileName, L"", value);
    }

    CRecordBuilder& Resident(Ntfs::EAttribute type, std::wstring_view name, const Bytes& value) {
        const size_t start = end_;
        const uint16_t valueOffset = Append(type, name, 0x18, value);
        return Set(start + 0x10, static_cast<uint32_t>(value.size())).Set(start + 0x14, valueOffset);
    }

    CRecordBuilder& NonResident(Ntfs::EAttribute type, std::wstring_view name, const Bytes& runs, int64_t size,
                                int64_t firstVcn = 0) {
        const size_t start = end_;
        const uint16_t runsOffset = Append(type, name, 0x40, runs);
        return Set(start + 0x08, true)
            .Set(start + 0x10, firstVcn)
            .Set(start + 0x20, runsOffset)
            .Set(start + 0x30, size);
    }

    static Bytes ListOf(std::initializer_list<uint64_t> records) {
        Bytes list;
        for (const uint64_t record : records) {
            const size_t entry = list.size();
            list.resize(entry + 0x20);
            Store(list, entry, Ntfs::EAttribute::Data);
            Store<uint16_t>(list, entry + 0x04, 0x20);
            Store(list, entry + 0x10, kSequence | record);
        }
        return list;
    }

    CRecordBuilder& List(std::initializer_list<uint64_t> records) {
        return Resident(Ntfs::EAttribute::AttributeList, L"", ListOf(records));
    }

    template <typename T>
    CRecordBuilder& Set(size_t offset, T value) {
        Store(bytes_, offset, value);
        return *this;
    }

    operator Bytes() const {
        Bytes record = bytes_;
        Store(record, end_, Ntfs::EAttribute::End);
        for (const size_t stride : {1, 2}) {
            std::memcpy(&record[0x30 + 2 * stride], &record[512 * stride - 2], 2);
            Store<uint16_t>(record, 512 * stride - 2, 0xABCD);
        }
        return record;
    }

private:
    static Bytes EmptyRecord() {
        Bytes bytes{'F', 'I', 'L', 'E', 0x30, 0, 3};
        bytes.resize(1024);
        bytes[0x14] = kFirstAttribute;
        bytes[0x16] = 1;
        Store<uint16_t>(bytes, 0x30, 0xABCD);
        return bytes;
    }

    // Returns the offset of the content.
    uint16_t Append(Ntfs::EAttribute type, std::wstring_view name, uint16_t headerSize, const Bytes& content) {
        const auto contentOffset = static_cast<uint16_t>(headerSize + 2 * name.size());
        const auto length = static_cast<uint32_t>(contentOffset + content.size());
        Set(end_, type).Set(end_ + 0x04, length);
        Set(end_ + 0x09, static_cast<uint8_t>(name.size())).Set(end_ + 0x0A, headerSize);
        std::memcpy(&bytes_[end_ + headerSize], name.data(), 2 * name.size());
        std::memcpy(&bytes_[end_ + contentOffset], content.data(), content.size());
        end_ += length;
        return contentOffset;
    }

    Bytes bytes_ = EmptyRecord();
    size_t end_ = kFirstAttribute;
};
