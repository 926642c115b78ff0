#pragma once

#include "tests/rig/system/Place.h"

namespace Rig {

// Lets a file that Wine has opened on a folder drive grow only as far as the drive has room. Returns the handle.
HANDLE LimitGrowth(const SPlace& place, HANDLE file);

// The switch "failing-writes" names a registry value that can't be set, or a file that, once created anew, takes only
// half of each write. While "silent-failure" is 1, such a write still claims success.
void FailWritesOnRequest(const SPlace& place, HANDLE file);

void ForgetWrittenFile(HANDLE file);

// Flushes a file that Wine has opened. While the switch "allowed-flushes" is set, each flush in the sandbox is
// recorded, and those beyond that number wait for it to be raised.
BOOL FlushAtGate(HANDLE file);

}  // namespace Rig
