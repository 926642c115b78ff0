#include "KorvaneGUI/filelists/view/RecordOrder.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "WinKit/Text.h"

namespace {

// What a record is compared by, read once: a count that changed in the middle of a sort could derail it.
struct SKey {
    int64_t number = 0;
    std::wstring name;
    std::wstring folder;

    auto operator<=>(const SKey&) const = default;
};

SKey KeyOf(const IFragmentedFileInfo& record, EFileColumn column) {
    constexpr int64_t kBelowAllFiles = std::numeric_limits<int64_t>::min();
    const auto thenByName = [&](int64_t number) {
        return SKey{number, ToLower(record.GetName()), ToLower(record.GetFolder())};
    };
    switch (column) {
    case EFileColumn::Name:
        return thenByName(0);
    case EFileColumn::Fragments:
        return thenByName(record.GetFragments());
    case EFileColumn::Size:
        return thenByName(record.GetSize() | (record.IsFolderEntry() ? kBelowAllFiles : 0));
    case EFileColumn::Folder:
        return {0, {}, ToLower(record.GetFolder())};
    default:
        return {};
    }
}

bool GoesBefore(const SKey& left, const SKey& right, ESortOrder order) {
    return order == ESortOrder::Ascending ? left < right : right < left;
}

}  // namespace

void SortRecords(FragmentedFiles& records, SSortState sort) {
    std::vector<SKey> keys;
    std::vector<size_t> positions;
    keys.reserve(records.size());
    for (const auto& record : records) {
        positions.push_back(keys.size());
        keys.push_back(KeyOf(*record, sort.column));
    }
    std::ranges::stable_sort(positions, [&](size_t a, size_t b) { return GoesBefore(keys[a], keys[b], sort.order); });

    FragmentedFiles sorted;
    sorted.reserve(records.size());
    for (const size_t position : positions)
        sorted.push_back(std::move(records[position]));
    records = std::move(sorted);
}

// Works from the back and searches by doubling steps, so that few of the rows that are there have their keys read.
void MergeRecords(FragmentedFiles& rows, FragmentedFiles added, SSortState sort) {
    SortRecords(added, sort);
    rows.resize(rows.size() + added.size());
    auto unmergedEnd = rows.end() - std::ssize(added);
    auto merged = rows.end();
    for (auto record = added.rbegin(); record != added.rend(); ++record) {
        const SKey key = KeyOf(**record, sort.column);
        const auto staysAhead = [&](const auto& row) { return !GoesBefore(key, KeyOf(*row, sort.column), sort.order); };
        auto limit = unmergedEnd;
        ptrdiff_t step = 1;
        for (; step <= limit - rows.begin() && !staysAhead(limit[-step]); step *= 2)
            limit -= step;
        const auto first = limit - std::min(step - 1, limit - rows.begin());
        const auto place = std::partition_point(first, limit, staysAhead);
        merged = std::move_backward(place, unmergedEnd, merged);
        *--merged = std::move(*record);
        unmergedEnd = place;
    }
}
