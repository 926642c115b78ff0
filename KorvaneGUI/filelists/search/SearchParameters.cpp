#include "KorvaneGUI/filelists/search/SearchParameters.h"

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/Text.h"

namespace {

void RefuseIf(bool wrong, int textId) {
    if (wrong)
        throw SSearchParameters::CException{textId};
}

std::wstring DescribeLimit(UINT textId, int64_t megabytes) {
    return ExpandInserts(LoadText(textId), {Format(L"%I64d", megabytes)});
}

}  // namespace

void SSearchParameters::Validate() const {
    if (smallerThanOn) {
        RefuseIf(smallerThan < 1, IDS_SEARCH_SMALLER_TOO_SMALL);
        RefuseIf(smallerThan > kLargestValue, IDS_SEARCH_SMALLER_TOO_LARGE);
    }
    if (largerThanOn) {
        RefuseIf(largerThan < 0, IDS_SEARCH_LARGER_TOO_SMALL);
        RefuseIf(largerThan >= kLargestValue, IDS_SEARCH_LARGER_TOO_LARGE);
    }
    if (fragmentsOn)
        RefuseIf(minimumFragments < 1 || minimumFragments > kLargestValue, kNoText);
    if (largerThanOn && smallerThanOn) {
        RefuseIf(smallerThan == largerThan, IDS_SEARCH_LIMITS_EQUAL);
        RefuseIf(smallerThan < largerThan, IDS_SEARCH_LIMITS_CROSSED);
    }
    if (nameOn)
        RefuseIf(nameMask.empty(), IDS_SEARCH_MASK_EMPTY);
}

std::wstring BuildSummary(const SSearchParameters& criteria) {
    std::wstring summary;
    const auto add = [&](const std::wstring& part) { summary += summary.empty() ? part : L" + " + part; };
    if (criteria.largerThanOn)
        add(DescribeLimit(IDS_SEARCH_SUMMARY_LARGER, criteria.largerThan));
    if (criteria.smallerThanOn)
        add(DescribeLimit(IDS_SEARCH_SUMMARY_SMALLER, criteria.smallerThan));
    if (criteria.nameOn)
        add(LoadText(IDS_SEARCH_SUMMARY_NAME) + L" \"" + criteria.nameMask + L'"');
    return summary;
}
