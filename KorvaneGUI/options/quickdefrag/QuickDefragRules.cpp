#include "KorvaneGUI/options/quickdefrag/QuickDefragRules.h"

#include <algorithm>

#include "KorvaneGUI/res/StringIds.h"

std::optional<int> FindQuickDefragProblem(const SQuickDefragParameters& rules) {
    if (!rules.customRules)
        return std::nullopt;
    if (!rules.fragmentSizeEnabled && !rules.fragmentCountEnabled && !rules.minFileSizeEnabled &&
        !rules.maxFileSizeEnabled)
        return IDS_QUICK_NO_RULE;
    if (rules.fragmentSizeEnabled && rules.fragmentSizeMB < 1)
        return IDS_QUICK_FRAGMENT_SIZE_TOO_SMALL;
    if (rules.fragmentCountEnabled && rules.fragmentCount < 1)
        return IDS_QUICK_FRAGMENT_COUNT_TOO_SMALL;
    if (rules.maxFileSizeEnabled && rules.maxFileSizeMB < 1)
        return IDS_QUICK_MAX_SIZE_TOO_SMALL;
    if (rules.minFileSizeEnabled && rules.maxFileSizeEnabled && rules.minFileSizeMB >= rules.maxFileSizeMB)
        return rules.minFileSizeMB == rules.maxFileSizeMB ? IDS_QUICK_LIMITS_EQUAL : IDS_QUICK_LIMITS_CROSSED;
    return std::nullopt;
}

int32_t StepLimit(int32_t limit, int delta, int32_t minimum) {
    constexpr int32_t kLargestLimit = INT32_MAX - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{limit} + delta, minimum, kLargestLimit));
}
