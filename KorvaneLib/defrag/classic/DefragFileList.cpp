#include "KorvaneLib/defrag/classic/DefragFileList.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"

const CDefragFileList::SItem* CDefragFileList::AddNewItem(const SItem* folder, const std::wstring& name, int64_t lcn,
                                                          int64_t lcnCount) {
    LOG(1, L"AddNewItem enter: parent=%d, lcn=%I64d, lcnCount=%I64d", folder, lcn, lcnCount);
    try {
        return &items_.emplace_back(SItem{folder, name, lcn, lcnCount});
    } catch (const std::bad_alloc&) {
        LOG_AS("CDefragFileList::CreateNewItem", 1, L"CreateNewItem: new() failed");
        return nullptr;
    }
}

void CDefragFileList::IndexNewItems() {
    if (indexedItems_ == items_.size())
        return;
    const auto firstNew = static_cast<std::ptrdiff_t>(byStart_.size());
    std::vector<CSizeIndex<const SItem*>::SCandidate> candidates;
    for (auto item = items_.begin() + static_cast<std::ptrdiff_t>(indexedItems_); item != items_.end(); ++item) {
        if (item->lcnCount <= 0)
            continue;
        byStart_.push_back({item->lcn, &*item});
        candidates.push_back({item->lcnCount, item->lcn, &*item});
    }
    const auto byLcn = [](const SStart& start) { return start.lcn; };
    std::ranges::stable_sort(byStart_.begin() + firstNew, byStart_.end(), {}, byLcn);
    // Those added before come first among those of one start.
    std::ranges::inplace_merge(byStart_, byStart_.begin() + firstNew, {}, byLcn);

    if (indexedItems_ == 0) {
        bySize_.Fill(std::move(candidates));
    } else {
        for (const auto& candidate : candidates)
            bySize_.Insert(candidate.size, candidate.start, candidate.value);
    }
    indexedItems_ = items_.size();
}

void CDefragFileList::RemoveItem(const SItem& item) {
    IndexNewItems();
    const auto [first, last] = std::ranges::equal_range(byStart_, item.lcn, {}, &SStart::lcn);
    if (const auto entry = std::find_if(first, last, [&](const SStart& start) { return start.item == &item; });
        entry != last)
        entry->item = nullptr;
    bySize_.Erase(item.lcnCount, item.lcn, &item);
}

const CDefragFileList::SItem* CDefragFileList::FindFileAt(int64_t lcn) {
    LOG(1, L"FindFileAt starts for %I64d", lcn);
    IndexNewItems();
    const auto [first, last] = std::ranges::equal_range(byStart_, lcn, {}, &SStart::lcn);
    const auto entry = std::find_if(first, last, [](const SStart& start) { return start.item != nullptr; });
    return entry != last ? entry->item : nullptr;
}

const CDefragFileList::SItem* CDefragFileList::FindSuitableFile(int64_t minLcn, int64_t maxSize) {
    LOG(1, L"FindSuitableFile enter minLcn=%I64d, maxSize=%I64d", minLcn, maxSize);
    IndexNewItems();
    const auto found = bySize_.LargestUpTo(maxSize, minLcn + 1, ETie::HighestStart);
    if (!found) {
        LOG(1, L"No item found");
        return nullptr;
    }
    const SItem& item = **found;
    LOG(1, L"Found \"%s\" at %I64d with %I64d clusters", GetFullPath(item), item.lcn, item.lcnCount);
    return &item;
}

std::wstring CDefragFileList::GetFullPath(const SItem& item) const {
    std::wstring path;
    for (const SItem* level = &item; level; level = level->folder)
        path.insert(0, L'\\' + level->name);
    return std::wstring{driveLetter, L':'} + path;
}
