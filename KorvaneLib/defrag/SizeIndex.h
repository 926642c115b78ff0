#pragma once

#include <algorithm>
#include <boost/intrusive/set.hpp>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

// Which of several candidates of one size is taken.
enum class ETie { LowestStart, HighestStart };

// Candidates for filling gaps, by size and start cluster. Only those that start at or above a floor are offered. The
// passes work upwards, so the floor never sinks, and whatever a search meets below it is dropped for good.
//
// A candidate leaves and comes back with every move, so its entries come from a pool of their own rather than one heap
// block each.
template <typename Value>
class CSizeIndex {
public:
    // Where an entry was put, which spares its removal a search.
    using Place = const void*;

    struct SCandidate {
        int64_t size = 0;
        int64_t start = 0;
        Value value{};
    };

    CSizeIndex() = default;
    CSizeIndex(const CSizeIndex&) = delete;
    CSizeIndex& operator=(const CSizeIndex&) = delete;

    // Fills an empty index as inserting the candidates one after another would, and returns their places in the same
    // order. Taken in the order of their keys, each goes to the end without a search, and entries that lie near one
    // another by size and start lie near one another in memory, which later searches through a large index feel.
    std::vector<Place> Fill(std::vector<SCandidate> candidates) {
        std::vector<size_t> order(candidates.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::ranges::stable_sort(order, {}, [&](size_t index) {
            return Key{candidates[index].size, candidates[index].start};
        });
        std::vector<Place> places(candidates.size());
        for (const size_t index : order) {
            SEntry& entry = NewEntry();
            entry.key = {candidates[index].size, candidates[index].start};
            entry.value = std::move(candidates[index].value);
            entries_.insert(entries_.end(), entry);  // after all others, so at once
            places[index] = &entry;
        }
        return places;
    }

    Place Insert(int64_t size, int64_t start, Value value) {
        SEntry& entry = NewEntry();
        entry.key = {size, start};
        entry.value = std::move(value);
        entries_.insert(entry);  // after those of the same key, as a std::multimap puts it
        return &entry;
    }

    // The place, when given, is only trusted while it still holds that entry: a search may have dropped it since.
    void Erase(int64_t size, int64_t start, const Value& value, Place place = nullptr) {
        if (auto* entry = static_cast<SEntry*>(const_cast<void*>(place));
            entry && entry->hook.is_linked() && entry->key == Key{size, start} && entry->value == value) {
            Remove(entries_.iterator_to(*entry));
            return;
        }
        for (auto [entry, end] = entries_.equal_range(Key{size, start}); entry != end; ++entry) {
            if (entry->value == value) {
                Remove(entry);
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
            Remove(highest);
        }
        return nullptr;
    }

    const Value* Smallest(int64_t floor, ETie tie) {
        while (!entries_.empty()) {
            const auto highest = std::prev(Above(SizeOf(entries_.begin())));
            if (StartOf(highest) >= floor)
                return Choose(highest, floor, tie);
            Remove(highest);
        }
        return nullptr;
    }

    bool HasAny(int64_t floor) { return Smallest(floor, ETie::HighestStart) != nullptr; }

private:
    using Key = std::pair<int64_t, int64_t>;

    struct SEntry {
        boost::intrusive::set_member_hook<boost::intrusive::optimize_size<true>,
                                          boost::intrusive::link_mode<boost::intrusive::safe_link>>
            hook;
        Key key;
        Value value;
    };
    struct SKeyOf {
        using type = Key;
        const type& operator()(const SEntry& entry) const { return entry.key; }
    };
    using Entries =
        boost::intrusive::multiset<SEntry, boost::intrusive::member_hook<SEntry, decltype(SEntry::hook), &SEntry::hook>,
                                   boost::intrusive::key_of_value<SKeyOf>>;
    using Iterator = typename Entries::iterator;

    static int64_t SizeOf(Iterator entry) { return entry->key.first; }
    static int64_t StartOf(Iterator entry) { return entry->key.second; }

    Iterator Above(int64_t size) { return entries_.upper_bound(Key{size, std::numeric_limits<int64_t>::max()}); }

    const Value* Choose(Iterator highest, int64_t floor, ETie tie) {
        return &(tie == ETie::HighestStart ? highest : entries_.lower_bound(Key{SizeOf(highest), floor}))->value;
    }

    SEntry& NewEntry() {
        if (unused_.empty())
            return pool_.emplace_back();
        SEntry& entry = *unused_.back();
        unused_.pop_back();
        return entry;
    }

    void Remove(Iterator entry) {
        SEntry& removed = *entry;
        entries_.erase(entry);
        unused_.push_back(&removed);
    }

    // The pool outlives the links into it.
    std::deque<SEntry> pool_;
    std::vector<SEntry*> unused_;
    Entries entries_;
};
