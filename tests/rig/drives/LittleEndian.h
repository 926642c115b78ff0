#pragma once

#include <cstdint>
#include <span>

namespace Rig {

inline uint64_t LoadNumber(std::span<const uint8_t> bytes, size_t offset, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t{bytes[offset + i]} << 8 * i;
    return value;
}

inline void StoreNumber(std::span<uint8_t> bytes, size_t offset, size_t width, uint64_t value) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> 8 * i);
}

}  // namespace Rig
