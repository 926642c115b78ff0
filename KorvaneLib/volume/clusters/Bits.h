#pragma once

#include <cstdint>
#include <span>

// Bit arrays in the file system's layout, worked on a word at a time: bit k of word j is bit 64 * j + k. Every range is
// [from, to) and lies inside the array.

using BitmapWord = uint64_t;
constexpr int kBitsPerWord = 64;

void SetBitmapRange(std::span<BitmapWord> words, int from, int to);
void ClearBitmapRange(std::span<BitmapWord> words, int from, int to);
int CountSetBits(std::span<const BitmapWord> words, int from, int to);

// The lowest bit of that value, else to.
int FindFirstBit(std::span<const BitmapWord> words, int from, int to, bool value);

// The highest bit of that value, else from - 1.
int FindLastBit(std::span<const BitmapWord> words, int from, int to, bool value);
