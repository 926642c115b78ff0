#include "KrNative/check/Md5Calculator.h"

#include <algorithm>
#include <bit>

#include "KrNative/system/Logger.h"

namespace Native {
namespace {

constexpr int kStepsPerRound = 16;
constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
// The whole part of 2^32 * |sin(step + 1)|.
constexpr uint32_t kSines[4 * kStepsPerRound] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

struct SMix {
    uint32_t value;
    int word;
};

// A round's function of three state words, and the word of the block that the step adds to it.
SMix Mix(int step, uint32_t b, uint32_t c, uint32_t d) {
    switch (step / kStepsPerRound) {
    case 0:
        return {(b & c) | (~b & d), step};
    case 1:
        return {(d & b) | (~d & c), 5 * step + 1};
    case 2:
        return {b ^ c ^ d, 3 * step + 5};
    default:
        return {c ^ (b | ~d), 7 * step};
    }
}

}  // namespace

void CMd5Calculator::Update(std::span<const char> bytes) {
    while (!bytes.empty()) {
        const size_t filled = byteCount_ % kBlockSize;
        const size_t count = std::min(bytes.size(), kBlockSize - filled);
        std::copy_n(bytes.begin(), count, block_.begin() + filled);
        bytes = bytes.subspan(count);
        byteCount_ += count;
        if (filled + count == kBlockSize)
            DigestBlock();
    }
}

void CMd5Calculator::Finalize() {
    const auto bitCount = std::bit_cast<std::array<char, sizeof(uint64_t)>>(byteCount_ * 8);
    Update(std::array{'\x80'});
    while (byteCount_ % kBlockSize != kBlockSize - bitCount.size())
        Update(std::array{'\0'});
    Update(bitCount);
    finalized_ = true;
}

std::string CMd5Calculator::GetHexDigest() const {
    if (!finalized_) {
        LOG(1, "Digest was not finalized\n");
        return {};
    }
    std::string text;
    for (const uint8_t byte : std::bit_cast<std::array<uint8_t, sizeof state_>>(state_))
        text += Format(2, "%02x", byte);
    return text;
}

void CMd5Calculator::DigestBlock() {
    const auto words = std::bit_cast<std::array<uint32_t, kStepsPerRound>>(block_);
    auto [a, b, c, d] = state_;
#pragma GCC unroll 64
    for (int step = 0; step < std::ssize(kSines); ++step) {
        const SMix mix = Mix(step, b, c, d);
        const uint32_t sum = a + mix.value + kSines[step] + words[mix.word % words.size()];
        a = std::exchange(d, std::exchange(c, b));
        b += std::rotl(sum, kRotations[step / kStepsPerRound][step % 4]);
    }
    state_ = {state_[0] + a, state_[1] + b, state_[2] + c, state_[3] + d};
}

}  // namespace Native
