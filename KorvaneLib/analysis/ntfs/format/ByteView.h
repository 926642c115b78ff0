#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

namespace Ntfs {

// A structure on the disk is not what it must be.
class CDamageException : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

inline void Require(bool condition, const char* damage) {
    if (!condition)
        throw CDamageException(damage);
}

// Little-endian bytes that nobody vouches for. Reaching outside them throws CDamageException.
class CByteView {
public:
    CByteView() = default;
    explicit CByteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Size() const { return bytes_.size(); }
    bool IsEmpty() const { return bytes_.empty(); }

    CByteView Slice(size_t offset, size_t size) const {
        Require(offset <= Size() && size <= Size() - offset, "a field lies outside its structure");
        return CByteView{bytes_.subspan(offset, size)};
    }
    CByteView From(size_t offset) const { return Slice(offset, Size() - offset); }

    uint8_t U8(size_t offset) const { return Read<uint8_t>(offset); }
    uint16_t U16(size_t offset) const { return Read<uint16_t>(offset); }
    uint32_t U32(size_t offset) const { return Read<uint32_t>(offset); }
    uint64_t U64(size_t offset) const { return Read<uint64_t>(offset); }

    // UTF-16.
    std::wstring Text(size_t offset, size_t characters) const {
        std::wstring text;
        AssignText(offset, characters, text);
        return text;
    }

    // The same into a string whose memory is reused.
    void AssignText(size_t offset, size_t characters, std::wstring& text) const {
        const CByteView units = Slice(offset, characters * sizeof(uint16_t));
        text.resize(characters);
        for (size_t i = 0; i < characters; ++i)
            text[i] = static_cast<wchar_t>(units.U16(i * sizeof(uint16_t)));
    }

private:
    template <typename T>
    T Read(size_t offset) const {
        T value;
        std::memcpy(&value, Slice(offset, sizeof value).bytes_.data(), sizeof value);
        return value;
    }

    std::span<const uint8_t> bytes_;
};

}  // namespace Ntfs
