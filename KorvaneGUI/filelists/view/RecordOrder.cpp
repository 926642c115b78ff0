#include "KorvaneGUI/filelists/view/RecordOrder.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>

#include "WinKit/Text.h"

// What a record is compared by, read once: a count that changed in the middle of a sort could derail it.
struct SRecordKey {
    int64_t number = 0;
    std::wstring name;
    std::wstring folder;

    auto operator<=>(const SRecordKey&) const = default;
};

namespace {

SRecordKey KeyOf(const IFragmentedFileInfo& record, EFileColumn column) {
    constexpr int64_t kBelowAllFiles = std::numeric_limits<int64_t>::min();
    const auto thenByName = [&](int64_t number) {
        return SRecordKey{number, ToLower(record.GetName()), ToLower(record.GetFolder())};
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

std::vector<SRecordKey> KeysOf(const FragmentedFiles& records, EFileColumn column) {
    std::vector<SRecordKey> keys;
    keys.reserve(records.size());
    for (const auto& record : records)
        keys.push_back(KeyOf(*record, column));
    return keys;
}

template <typename Key>
bool GoesBefore(const Key& left, const Key& right, ESortOrder order) {
    return order == ESortOrder::Ascending ? left < right : right < left;
}

// Puts the records in the order of their keys; equal ones stay in the order they came.
void SortByKeys(FragmentedFiles& records, std::vector<SRecordKey>& keys, ESortOrder order) {
    std::vector<size_t> positions(records.size());
    std::iota(positions.begin(), positions.end(), size_t{0});
    std::ranges::stable_sort(positions, [&](size_t a, size_t b) { return GoesBefore(keys[a], keys[b], order); });

    FragmentedFiles sortedRecords;
    std::vector<SRecordKey> sortedKeys;
    sortedRecords.reserve(records.size());
    sortedKeys.reserve(keys.size());
    for (const size_t position : positions) {
        sortedRecords.push_back(std::move(records[position]));
        sortedKeys.push_back(std::move(keys[position]));
    }
    records = std::move(sortedRecords);
    keys = std::move(sortedKeys);
}

}  // namespace

void SortRecords(FragmentedFiles& records, SSortState sort) {
    std::vector<SRecordKey> keys = KeysOf(records, sort.column);
    SortByKeys(records, keys, sort.order);
}

// The number and the first characters of the text that is compared first, packed so that they compare as numbers.
CRecordOrder::SRowKey CRecordOrder::RowKey(const SRecordKey& key, EFileColumn column) {
    constexpr size_t kCharacterBits = 16;
    constexpr size_t kCharactersPerWord = 64 / kCharacterBits;
    const std::wstring_view text = column == EFileColumn::Folder ? key.folder : key.name;
    SRowKey row{.number = key.number, .head = {}};
    for (size_t index = 0; index < text.size() && index < row.head.size() * kCharactersPerWord; ++index) {
        const size_t shift = (kCharactersPerWord - 1 - index % kCharactersPerWord) * kCharacterBits;
        row.head[index / kCharactersPerWord] |= uint64_t{static_cast<uint16_t>(text[index])} << shift;
    }
    return row;
}

void CRecordOrder::Sort(FragmentedFiles& rows, SSortState sort) {
    std::vector<SRecordKey> keys = KeysOf(rows, sort.column);
    SortByKeys(rows, keys, sort.order);
    Remember(keys, sort);
}

void CRecordOrder::Remember(const std::vector<SRecordKey>& keys, SSortState sort) {
    sort_ = sort;
    rowKeys_.clear();
    rowKeys_.reserve(keys.size());
    for (const SRecordKey& key : keys)
        rowKeys_.push_back(RowKey(key, sort.column));
}

// Merges from the back: a new record goes in front of the rows that it goes before, and only those move. Every row
// behind the batch's first record moves anyway, and comparing each on the way costs less than searching out of order.
void CRecordOrder::Merge(FragmentedFiles& rows, FragmentedFiles added, SSortState sort) {
    if (sort != sort_ || rowKeys_.size() != rows.size())
        Remember(KeysOf(rows, sort.column), sort);
    std::vector<SRecordKey> addedKeys = KeysOf(added, sort.column);
    SortByKeys(added, addedKeys, sort.order);

    size_t unmerged = rows.size();
    rows.resize(rows.size() + added.size());
    rowKeys_.resize(rows.size());
    size_t merged = rows.size();
    for (size_t next = added.size(); next > 0; --next) {
        const SRowKey key = RowKey(addedKeys[next - 1], sort.column);
        const auto goesBeforeRow = [&](size_t row) {
            if (key != rowKeys_[row])
                return GoesBefore(key, rowKeys_[row], sort.order);
            // The texts decide, and those of a row never change; its number may have since it was placed.
            SRecordKey rowKey = KeyOf(*rows[row], sort.column);
            rowKey.number = rowKeys_[row].number;
            return GoesBefore(addedKeys[next - 1], rowKey, sort.order);
        };
        for (; unmerged > 0 && goesBeforeRow(unmerged - 1); --unmerged, --merged) {
            rows[merged - 1] = std::move(rows[unmerged - 1]);
            rowKeys_[merged - 1] = rowKeys_[unmerged - 1];
        }
        --merged;
        rows[merged] = std::move(added[next - 1]);
        rowKeys_[merged] = key;
    }
}
