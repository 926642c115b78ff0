#pragma once

#include <cstdint>
#include <optional>

#include "KorvaneLib/defrag/DefragParameters.h"

// The string id of what is wrong with the rules. The default rules are always right.
std::optional<int> FindQuickDefragProblem(const SQuickDefragParameters& rules);

// A limit after a step of its arrows: at least the minimum, and no more than could be typed.
int32_t StepLimit(int32_t limit, int delta, int32_t minimum);
