#include "KorvaneGUI/options/exclude/ExclusionList.h"

#include <algorithm>
#include <utility>

#include "WinKit/Text.h"

using enum SExcludedType::EKind;

namespace {

const std::wstring& SubjectOf(const SExcludedType& rule) {
    return rule.kind == FileTypes ? rule.mask : rule.path;
}

}  // namespace

bool IsSameExclusion(const SExcludedType& left, const SExcludedType& right) {
    return left.kind == right.kind && EqualsNoCase(SubjectOf(left), SubjectOf(right));
}

void SortExclusions(std::vector<SExcludedType>& rules) {
    std::ranges::sort(rules, {}, [](const SExcludedType& rule) {
        return std::pair{rule.kind != FileTypes, ToLower(SubjectOf(rule))};
    });
}

std::wstring DescribeExclusion(const SExcludedType& rule) {
    if (rule.kind != Folder)
        return SubjectOf(rule);
    return rule.path + (rule.path.empty() || rule.path.ends_with(L'\\') ? L"" : L"\\") + rule.mask;
}

bool IsCompleteExclusion(const SExcludedType& rule) {
    if (rule.kind == FileTypes)
        return !rule.mask.empty() && rule.mask != kAllFilesMask;
    return !rule.path.empty() && (rule.kind == File || !rule.mask.empty());
}
