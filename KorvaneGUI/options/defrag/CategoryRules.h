#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KorvaneLib/defrag/FileCategory.h"

// The two settings that ParseFileCategories reads.
struct SCategoryTexts {
    std::wstring categories;
    std::wstring extensions;
};

SCategoryTexts FormatFileCategories(const std::vector<FileCategory>& categories);

// What to tell the user about a category that can't join the others. It may keep the name that it started with.
std::optional<std::wstring> FindCategoryProblem(const FileCategory& category, const std::wstring& startingName,
                                                const std::vector<FileCategory>& categories);
