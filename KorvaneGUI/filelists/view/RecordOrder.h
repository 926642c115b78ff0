#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

#include "KorvaneLib/volume/files/FragmentedFileInfo.h"

// The numbers of both are stored among the settings, from where any other value may come back.
enum class EFileColumn { None = -1, Name, Check, Fragments, Size, Folder };
enum class ESortOrder { Descending, Unmarked, Ascending };  // whatever is not ascending sorts downwards

struct SSortState {
    EFileColumn column = EFileColumn::None;
    ESortOrder order = ESortOrder::Ascending;

    bool operator==(const SSortState&) const = default;
};

constexpr SSortState kMostFragmentedFirst{EFileColumn::Fragments, ESortOrder::Descending};

// Safe while the engine changes the records. A column that shows no data leaves the order as it is.
void SortRecords(FragmentedFiles& records, SSortState sort);

struct SRecordKey;

// Keeps a short key of each row of a list in order, so that merging a batch compares these and seldom reads a row
// again: a list filled in batches then takes time nearly in proportion to its rows.
class CRecordOrder {
public:
    void Sort(FragmentedFiles& rows, SSortState sort);
    // A new record goes behind the rows that are equal to it.
    void Merge(FragmentedFiles& rows, FragmentedFiles added, SSortState sort);
    // For rows that were put in order elsewhere: their keys are read when the next batch comes.
    void Forget() { rowKeys_ = {}; }

private:
    // What a row is compared by before its texts: small, so that a merge stays in the cache.
    struct SRowKey {
        int64_t number;
        std::array<uint64_t, 4> head;

        auto operator<=>(const SRowKey&) const = default;
    };

    static SRowKey RowKey(const SRecordKey& key, EFileColumn column);
    void Remember(const std::vector<SRecordKey>& keys, SSortState sort);

    std::vector<SRowKey> rowKeys_;
    SSortState sort_;
};
