#pragma once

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

// Both are safe while the engine changes the records. A column that shows no data leaves the order as it is.
void SortRecords(FragmentedFiles& records, SSortState sort);
// A new record goes behind the rows that are equal to it.
void MergeRecords(FragmentedFiles& rows, FragmentedFiles added, SSortState sort);
