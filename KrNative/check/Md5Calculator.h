#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace Native {

// MD5, as RFC 1321 defines it.
class CMd5Calculator {
public:
    void Update(std::span<const char> bytes);
    void Finalize();
    // In lower case; empty before Finalize.
    std::string GetHexDigest() const;

private:
    static constexpr size_t kBlockSize = 64;

    void DigestBlock();

    std::array<uint32_t, 4> state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    uint64_t byteCount_ = 0;
    std::array<char, kBlockSize> block_{};
    bool finalized_ = false;
};

}  // namespace Native
