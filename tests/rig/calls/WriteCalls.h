#pragma once

#include "tests/rig/system/Place.h"

namespace Rig {

// Lets a file that Wine has opened on a folder drive grow only as far as the drive has room. Returns the handle.
HANDLE LimitGrowth(const SPlace& place, HANDLE file);
void ForgetGrowthLimit(HANDLE file);

// Flushes a file that Wine has opened. While the switch "allowed-flushes" is set, each flush in the sandbox is
// recorded, and those beyond that number wait for it to be raised.
BOOL FlushAtGate(HANDLE file);

}  // namespace Rig
