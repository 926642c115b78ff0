#include "KorvaneLib/defrag/classic/DefragFileList.h"

#include <algorithm>
#include <new>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"

const CDefragFileList::SItem* CDefragFileList::AddNewItem(const SItem* folder, const std::wstring& name, int64_t lcn,
                                                          int64_t lcnCount) {
    LOG(1, L"AddNewItem enter: parent=%d, lcn=%I64d, lcnCount=%I64d", folder, lcn, lcnCount);
    try {
        const SItem* item = CreateNewItem({folder, name, lcn, lcnCount});
        if (lcnCount > 0) {
            byStart_.emplace(lcn, item);
            bySize_.Insert(lcnCount, lcn, item);
        }
        return item;
    } catch (const std::bad_alloc&) {
        LOG_AS("CDefragFileList::CreateNewItem", 1, L"CreateNewItem: new() failed");
        return nullptr;
    }
}

const CDefragFileList::SItem* CDefragFileList::CreateNewItem(SItem values) {
    return &items_.emplace_back(std::move(values));
}

void CDefragFileList::RemoveItem(const SItem& item) {
    const auto [first, last] = byStart_.equal_range(item.lcn);
    const auto entry = std::find_if(first, last, [&](const auto& other) { return other.second == &item; });
    if (entry != last)
        byStart_.erase(entry);
    bySize_.Erase(item.lcnCount, item.lcn, &item);
}

const CDefragFileList::SItem* CDefragFileList::FindFileAt(int64_t lcn) const {
    LOG(1, L"FindFileAt starts for %I64d", lcn);
    const auto entry = byStart_.lower_bound(lcn);
    return entry != byStart_.end() && entry->first == lcn ? entry->second : nullptr;
}

const CDefragFileList::SItem* CDefragFileList::FindSuitableFile(int64_t minLcn, int64_t maxSize) {
    LOG(1, L"FindSuitableFile enter minLcn=%I64d, maxSize=%I64d", minLcn, maxSize);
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
