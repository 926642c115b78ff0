#pragma once

#include <string>
#include <vector>

#include "KorvaneLib/Public/Common/ExcludedType.h"

constexpr wchar_t kAllFilesMask[] = L"*";

// Whether both are about the same folder, file or file types.
bool IsSameExclusion(const SExcludedType& left, const SExcludedType& right);

// File types first, by their masks; then folders and files, by their paths.
void SortExclusions(std::vector<SExcludedType>& rules);

// The rule's line in the list.
std::wstring DescribeExclusion(const SExcludedType& rule);

// Whether the rule has all that its kind needs. One for all drives must not cover every file.
bool IsCompleteExclusion(const SExcludedType& rule);
