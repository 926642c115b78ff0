#pragma once

#include "tests/rig/drives/Layout.h"

namespace Rig {

constexpr int64_t DivideRoundingUp(int64_t value, int64_t unit) {
    return (value + unit - 1) / unit;
}

// Drops an empty run, and joins one that continues the last.
void Append(Runs& runs, SRun run);

// The runs from one VCN up to another, or as far as there are any.
Runs Slice(const Runs& runs, int64_t firstVcn, int64_t endVcn = INT64_MAX);

Runs WithoutHoles(Runs runs);
int64_t Length(const Runs& runs);

}  // namespace Rig
