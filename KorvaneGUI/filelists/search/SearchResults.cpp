#include "KorvaneGUI/filelists/search/SearchResults.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "WinKit/Text.h"

namespace {

std::wstring FoldedPath(const IFragmentedFileInfo& file) {
    return ToLower(file.GetPath());
}

// Each key is read once, and the position beside it keeps equal keys in order.
template <typename KeyOf>
FragmentedFiles SortBy(const FragmentedFiles& files, KeyOf keyOf) {
    std::vector<std::pair<decltype(keyOf(*files.front())), uint32_t>> keys;
    keys.reserve(files.size());
    for (const auto& file : files)
        keys.emplace_back(keyOf(*file), keys.size());
    std::ranges::sort(keys);

    FragmentedFiles sorted;
    sorted.reserve(files.size());
    for (const auto& [key, position] : keys)
        sorted.push_back(files[position]);
    return sorted;
}

}  // namespace

FragmentedFiles SSearchResultsContainer::InOrder(ESearchOrder order) const {
    switch (order) {
    case ESearchOrder::ByName:
        return SortBy(found_, [](const auto& file) { return ToLower(file.GetName()); });
    case ESearchOrder::ByFolder:
        return SortBy(found_, [](const auto& file) { return ToLower(file.GetFolder()); });
    case ESearchOrder::ByFragments:
        return SortBy(found_, [](const auto& file) { return file.GetFragments(); });
    case ESearchOrder::BySize:
        return SortBy(found_, [](const auto& file) { return file.GetSize(); });
    default:
        return SortBy(found_, FoldedPath);
    }
}

IFragmentedFileInfo* SSearchResultsContainer::Find(const std::wstring& path) {
    if (byPath_.empty())
        byPath_ = InOrder(ESearchOrder::ByPath);
    const std::wstring wanted = ToLower(path);
    const auto file = std::ranges::lower_bound(byPath_, wanted, {}, [](const auto& row) { return FoldedPath(*row); });
    return file != byPath_.end() && FoldedPath(**file) == wanted ? file->get() : nullptr;
}
