#include "shredder/vrd/Pattern.h"

#include <windows.h>

#include <algorithm>
#include <functional>

namespace {

constexpr uint64_t kFixedWord = 0x5555'5555'5555'5555;

// The data only has to differ from what it replaces; nothing depends on its being secret.
uint64_t Seed() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart ^ uint64_t { ::GetCurrentProcessId() } << 32;
}

}  // namespace

CPatternSource::CPatternSource() : random_(Seed()), words_(kChunkSize / sizeof(uint64_t)) {}

std::span<const std::byte> CPatternSource::Next(EPattern pattern, size_t size) {
    const std::span words(words_.data(), (size + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    if (pattern == EPattern::Random)
        std::ranges::generate(words, std::ref(random_));
    else
        std::ranges::fill(words, pattern == EPattern::Byte ? kFixedWord : ~kFixedWord);
    return std::as_bytes(words).first(size);
}
