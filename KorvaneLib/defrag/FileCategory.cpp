#include "KorvaneLib/defrag/FileCategory.h"

#include "WinKit/Text.h"

namespace {

FileCategory ParseCategory(std::wstring_view item, std::wstring masks) {
    auto nameAndFlag = Split(item, GetCategoryFlagSeparator(), EEmptyPieces::Skip);
    nameAndFlag.resize(2);
    std::erase(masks, L' ');
    return {.name = nameAndFlag[0], .masks = masks.empty() ? L"*.*" : masks, .enabled = nameAndFlag[1] == L"1"};
}

}  // namespace

std::vector<FileCategory> ParseFileCategories(std::wstring_view categories, std::wstring_view masks) {
    const auto items = Split(categories, GetCategoryItemSeparator(), EEmptyPieces::Skip);
    auto groups = Split(masks, GetCategoryGroupSeparator(), EEmptyPieces::Skip);
    groups.resize(items.size());

    std::vector<FileCategory> parsed;
    for (size_t i = 0; i < items.size(); ++i)
        parsed.push_back(ParseCategory(items[i], groups[i]));
    return parsed;
}
