#pragma once

#include <string>
#include <string_view>
#include <vector>

// A named group of masks whose files can count as large.
struct FileCategory {
    std::wstring name;
    std::wstring masks;  // joined by "|"
    bool enabled = false;

    bool operator==(const FileCategory&) const = default;
};

constexpr wchar_t GetCategoryItemSeparator() {
    return L'|';
}

constexpr wchar_t GetCategoryGroupSeparator() {
    return L'<';
}

constexpr wchar_t GetCategoryFlagSeparator() {
    return L';';
}

// Pairs the items of "Movies;1|Images;0" with the groups of "*.avi|*.mkv<*.iso". A category without masks gets "*.*".
std::vector<FileCategory> ParseFileCategories(std::wstring_view categories, std::wstring_view masks);
