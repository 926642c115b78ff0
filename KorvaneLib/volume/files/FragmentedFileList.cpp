#include "KorvaneLib/volume/files/FragmentedFileList.h"

#include <ranges>

#include "WinKit/Text.h"

void CFragmentedFileList::AddOrReplace(const FragmentedFiles& rows) {
    const std::lock_guard lock(lock_);
    for (const auto& row : rows) {
        const auto [place, isNew] = rows_.try_emplace(ToLower(row->GetPath()));
        auto& listed = place->second;
        if (isNew)
            byPath_.emplace(place->first, &listed);
        else
            AddToTotals(*listed, -1);
        listed = row;
        AddToTotals(*listed, +1);
    }
}

bool CFragmentedFileList::SetFragments(const std::wstring& path, int64_t fragments) {
    const std::lock_guard lock(lock_);
    const auto listed = byPath_.find(ToLower(path));
    if (listed == byPath_.end())
        return false;
    IFragmentedFileInfo& row = **listed->second;
    AddToTotals(row, -1);
    row.SetFragments(fragments);
    AddToTotals(row, +1);
    return true;
}

void CFragmentedFileList::Clear() {
    const std::lock_guard lock(lock_);
    byPath_.clear();
    rows_.clear();
    totals_ = {};
}

FragmentedFiles CFragmentedFileList::GetRows() const {
    const std::lock_guard lock(lock_);
    const auto rows = rows_ | std::views::values;
    return {rows.begin(), rows.end()};
}

FileListInfo CFragmentedFileList::GetTotals() const {
    const std::lock_guard lock(lock_);
    return totals_;
}

void CFragmentedFileList::AddToTotals(const IFragmentedFileInfo& row, int sign) {
    if (row.GetFragments() < 2)
        return;
    totals_.files += sign;
    totals_.fragments += sign * row.GetFragments();
    totals_.bytes += sign * row.GetSize();
}
