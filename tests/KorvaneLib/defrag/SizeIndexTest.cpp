#include "KorvaneLib/defrag/SizeIndex.h"

#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "tests/support/Test.h"

namespace {

// What the index promises, kept in the plainest ordered container.
class CModel {
public:
    void Insert(int64_t size, int64_t start, int value) { entries_.emplace(Key{size, start}, value); }

    void Erase(int64_t size, int64_t start, int value) {
        for (auto [entry, end] = entries_.equal_range({size, start}); entry != end; ++entry) {
            if (entry->second == value)
                return void(entries_.erase(entry));
        }
    }

    const int* LargestUpTo(int64_t maxSize, int64_t floor, ETie tie) {
        for (auto above = entries_.upper_bound({maxSize, INT64_MAX}); above != entries_.begin();) {
            const auto highest = std::prev(above);
            if (highest->first.second >= floor)
                return Choose(highest, floor, tie);
            entries_.erase(highest);
        }
        return nullptr;
    }

    const int* Smallest(int64_t floor, ETie tie) {
        while (!entries_.empty()) {
            const auto highest = std::prev(entries_.upper_bound({entries_.begin()->first.first, INT64_MAX}));
            if (highest->first.second >= floor)
                return Choose(highest, floor, tie);
            entries_.erase(highest);
        }
        return nullptr;
    }

private:
    using Key = std::pair<int64_t, int64_t>;

    const int* Choose(std::multimap<Key, int>::iterator highest, int64_t floor, ETie tie) {
        return &(tie == ETie::HighestStart ? highest : entries_.lower_bound({highest->first.first, floor}))->second;
    }

    std::multimap<Key, int> entries_;
};

int ValueOf(const int* found) {
    return found ? *found : -1;
}

}  // namespace

TEST_CASE("the index offers, and drops below the floor, what an ordered multimap of its entries would") {
    std::mt19937 random(11);
    const auto below = [&](int limit) { return static_cast<int64_t>(random() % limit); };
    CSizeIndex<int> index;
    CModel model;
    int64_t floor = 0;
    int differences = 0;
    for (int step = 0; step < 20000; ++step) {
        const int64_t size = 1 + below(12), start = floor + below(40);
        const int value = static_cast<int>(below(6));  // equal entries, which leave one at a time
        const ETie tie = below(2) ? ETie::HighestStart : ETie::LowestStart;
        switch (below(5)) {
        case 0:
        case 1:
            index.Insert(size, start, value);
            model.Insert(size, start, value);
            break;
        case 2:
            index.Erase(size, start, value);
            model.Erase(size, start, value);
            break;
        case 3:
            differences += ValueOf(index.LargestUpTo(size, floor, tie)) != ValueOf(model.LargestUpTo(size, floor, tie));
            break;
        default:
            differences += ValueOf(index.Smallest(floor, tie)) != ValueOf(model.Smallest(floor, tie));
            floor += below(3);
        }
    }
    CHECK(differences == 0);
}

TEST_CASE("an entry is removed by its place, which is not trusted once a search dropped the entry") {
    CSizeIndex<int> index;
    const auto first = index.Insert(5, 10, 1);
    index.Insert(5, 10, 2);
    index.Erase(5, 10, 1, first);
    CHECK(ValueOf(index.Smallest(0, ETie::LowestStart)) == 2);

    const auto dropped = index.Insert(3, 1, 3);
    CHECK(ValueOf(index.Smallest(2, ETie::HighestStart)) == 2);  // drops the entry that starts below the floor
    index.Insert(3, 5, 4);                                       // which may take its place
    index.Erase(3, 1, 3, dropped);
    CHECK(ValueOf(index.Smallest(2, ETie::HighestStart)) == 4);
}

TEST_CASE("an index filled at once offers what one filled entry by entry does, and takes its entries back by place") {
    std::mt19937 random(7);
    const auto below = [&](int limit) { return static_cast<int64_t>(random() % limit); };
    std::vector<CSizeIndex<int>::SCandidate> candidates;
    for (int value = 0; value < 3000; ++value)
        candidates.push_back({1 + below(8), below(60), value});  // many equal keys, whose order the choice shows
    CSizeIndex<int> filled, inserted;
    const std::vector<CSizeIndex<int>::Place> places = filled.Fill(candidates);
    for (const auto& [size, start, value] : candidates)
        inserted.Insert(size, start, value);
    for (size_t candidate = 0; candidate < candidates.size(); candidate += 3) {
        const auto& [size, start, value] = candidates[candidate];
        filled.Erase(size, start, value, places[candidate]);
        inserted.Erase(size, start, value);
    }

    int differences = 0;
    for (int64_t floor = 0; floor < 70; floor += below(2)) {
        const int64_t size = 1 + below(8);
        const ETie tie = below(2) ? ETie::HighestStart : ETie::LowestStart;
        differences += ValueOf(filled.LargestUpTo(size, floor, tie)) != ValueOf(inserted.LargestUpTo(size, floor, tie));
        const int* smallest = filled.Smallest(floor, tie);
        differences += ValueOf(smallest) != ValueOf(inserted.Smallest(floor, tie));
        if (smallest) {
            const auto& [size, start, value] = candidates[static_cast<size_t>(*smallest)];
            filled.Erase(size, start, value);
            inserted.Erase(size, start, value);
        }
    }
    CHECK(differences == 0);
}
