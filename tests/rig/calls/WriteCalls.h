#pragma once

#include "tests/rig/system/Place.h"

namespace Rig {

// Lets a file that Wine has opened on a folder drive grow only as far as the drive has room. Returns the handle.
HANDLE LimitGrowth(const SPlace& place, HANDLE file);
void ForgetGrowthLimit(HANDLE file);

}  // namespace Rig
