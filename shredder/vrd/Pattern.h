#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

enum class EPattern { Byte, Complement, Random };

// The passes cycle through the three patterns, from pass 0.
constexpr EPattern PatternOfPass(int pass) {
    return static_cast<EPattern>(pass % 3);
}

// The bytes that take the place of old data.
class CPatternSource {
public:
    static constexpr size_t kChunkSize = 1 << 20;

    CPatternSource();

    // At most kChunkSize bytes, which stay valid until the next call.
    std::span<const std::byte> Next(EPattern pattern, size_t size);
    uint64_t RandomNumber() { return random_(); }

private:
    std::mt19937_64 random_;
    std::vector<uint64_t> words_;
};
