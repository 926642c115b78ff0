#pragma once

#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

// Which of several candidates of one size is taken.
enum class ETie { LowestStart, HighestStart };

// Candidates for filling gaps, by size and start cluster. Only those that start at or above a floor are offered. The
// passes work upwards, so the floor never sinks, and whatever a search meets below it is dropped for good.
template <typename Value>
class CSizeIndex {
public:
    void Insert(int64_t size, int64_t start, Value value) { entries_.emplace(Key{size, start}, std::move(value)); }

    void Erase(int64_t size, int64_t start, const Value& value) {
        for (auto [entry, end] = entries_.equal_range({size, start}); entry != end; ++entry) {
            if (entry->second == value) {
                entries_.erase(entry);
                return;
            }
        }
    }

    // Null when there is none; valid until the index changes.
    const Value* LargestUpTo(int64_t maxSize, int64_t floor, ETie tie) {
        for (auto above = Above(maxSize); above != entries_.begin();) {
            const auto highest = std::prev(above);
            if (StartOf(highest) >= floor)
                return Choose(highest, floor, tie);
            entries_.erase(highest);
        }
        return nullptr;
    }

    const Value* Smallest(int64_t floor, ETie tie) {
        while (!entries_.empty()) {
            const auto highest = std::prev(Above(SizeOf(entries_.begin())));
            if (StartOf(highest) >= floor)
                return Choose(highest, floor, tie);
            entries_.erase(highest);
        }
        return nullptr;
    }

    bool HasAny(int64_t floor) { return Smallest(floor, ETie::HighestStart) != nullptr; }

private:
    using Key = std::pair<int64_t, int64_t>;
    using Iterator = typename std::multimap<Key, Value>::iterator;

    static int64_t SizeOf(Iterator entry) { return entry->first.first; }
    static int64_t StartOf(Iterator entry) { return entry->first.second; }

    Iterator Above(int64_t size) { return entries_.upper_bound({size, std::numeric_limits<int64_t>::max()}); }

    const Value* Choose(Iterator highest, int64_t floor, ETie tie) {
        return &(tie == ETie::HighestStart ? highest : entries_.lower_bound({SizeOf(highest), floor}))->second;
    }

    std::multimap<Key, Value> entries_;
};
