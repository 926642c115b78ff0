#include "KorvaneLib/volume/clusters/Bits.h"

#include <algorithm>
#include <bit>

namespace {

constexpr BitmapWord kAllBits = ~BitmapWord{0};

BitmapWord BitsFrom(int from) {
    return kAllBits << (from % kBitsPerWord);
}

BitmapWord BitsUpTo(int last) {
    return kAllBits >> (kBitsPerWord - 1 - last % kBitsPerWord);
}

// Calls visit(word index, mask of the range's bits in that word).
template <typename Visitor>
void ForEachWord(int from, int to, Visitor visit) {
    if (from >= to)
        return;
    const int first = from / kBitsPerWord;
    const int last = (to - 1) / kBitsPerWord;
    if (first == last)
        return visit(first, BitsFrom(from) & BitsUpTo(to - 1));
    visit(first, BitsFrom(from));
    for (int index = first + 1; index < last; ++index)
        visit(index, kAllBits);
    visit(last, BitsUpTo(to - 1));
}

}  // namespace

void SetBitmapRange(std::span<BitmapWord> words, int from, int to) {
    ForEachWord(from, to, [&](int index, BitmapWord mask) { words[index] |= mask; });
}

void ClearBitmapRange(std::span<BitmapWord> words, int from, int to) {
    ForEachWord(from, to, [&](int index, BitmapWord mask) { words[index] &= ~mask; });
}

int CountSetBits(std::span<const BitmapWord> words, int from, int to) {
    int count = 0;
    ForEachWord(from, to, [&](int index, BitmapWord mask) { count += std::popcount(words[index] & mask); });
    return count;
}

int FindFirstBit(std::span<const BitmapWord> words, int from, int to, bool value) {
    const BitmapWord flip = value ? 0 : kAllBits;
    for (int bit = from; bit < to;) {
        const int wordStart = bit - bit % kBitsPerWord;
        if (const BitmapWord hits = (words[bit / kBitsPerWord] ^ flip) & BitsFrom(bit))
            return std::min(wordStart + std::countr_zero(hits), to);
        bit = wordStart + kBitsPerWord;
    }
    return to;
}

int FindLastBit(std::span<const BitmapWord> words, int from, int to, bool value) {
    const BitmapWord flip = value ? 0 : kAllBits;
    for (int bit = to - 1; bit >= from;) {
        const int wordStart = bit - bit % kBitsPerWord;
        if (const BitmapWord hits = (words[bit / kBitsPerWord] ^ flip) & BitsUpTo(bit))
            return std::max(wordStart + kBitsPerWord - 1 - std::countl_zero(hits), from - 1);
        bit = wordStart - 1;
    }
    return from - 1;
}
